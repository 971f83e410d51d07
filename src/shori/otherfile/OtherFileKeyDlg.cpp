/*
 * Builds the common base of the dialogs that match against another file, giving the frame and the
 * set-up panel the same profile section.
 */
#include "shori/otherfile/OtherFileKeyDlg.h"

#include "common/Message.h"
#include "platform/WxText.h"

namespace dv {

namespace {
CShoriDlgFrame::Options FrameOptions(const char* section, unsigned extraFeatures) {
    CShoriDlgFrame::Options o;
    o.Section = section;
    // A derived dialog can add features to these three but cannot take one away.
    o.Features =
        CShoriDlgFrame::FontButton | CShoriDlgFrame::ViewScroll | CShoriDlgFrame::RecordRange | extraFeatures;
    o.TargetMode = CShoriDlgFrame::Target::Setup;
    return o;
}
} // namespace

COtherFileKeyDlg::COtherFileKeyDlg(wxWindow* parent, const char* caption, const char* section,
                                   unsigned extraFeatures, bool writeAnother)
    : CShoriDlgFrame(parent, WxFromUtf8(caption), FrameOptions(section, extraFeatures)),
      panel_(this, section, writeAnother) {}

bool COtherFileKeyDlg::CheckOtherFileSet() {
    // The path is filled only by a successful SetOtherFile, so a refused file does not count as
    // set.
    if (!panel_.Path().empty()) return true;
    MessageBoxById(this, "", 30450, mb::Ok | mb::IconError);
    return false;
}

} // namespace dv
