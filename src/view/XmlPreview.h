// The XML sample preview: a dialog that shows an XML file ("XMLサンプル"). In place of
// an embedded web browser it shows the file's text (Shift_JIS, as the program writes
// XML) in a read-only, fixed-pitch text box on the page's light-grey ground.
//
// The creator sets PageAddress (the file's path) and runs the dialog modally.
#pragma once

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

namespace dv {

class CXmlPreview : public wxDialog {
public:
    explicit CXmlPreview(wxWindow* parent);

    // The file to show (native path); read when the dialog is shown.
    std::string PageAddress;

    int ShowModal() override;
    // Fills the page from PageAddress; false (an empty page) when it cannot be read.
    bool Navigate();
    wxTextCtrl* Page() const { return page_; }

private:
    wxTextCtrl* page_ = nullptr;
};

// The text of an XML file for the page: CP932 bytes as UTF-8, line ends as LF.
std::string XmlPreviewText(const std::string& bytes);

} // namespace dv
