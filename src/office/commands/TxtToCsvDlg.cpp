/*
 * Runs the fixed-width split from a dialog whose cut positions live in the grid view, not in the
 * dialog. Opening it shows the segment count and the saved blank option and asks nothing about the
 * mode. Storing, loading and starting first pass through SplitView, which may ask to switch
 * multi-split mode on, and then work on a copy of the positions. OnStart saves the option, runs
 * the worker through RunShori and has the view leave the mode after the commit.
 */
#include "office/commands/TxtToCsvDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "office/commands/TxtToCsv.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "view/ChildView.h"
#include "view/MainStore.h"

namespace dv {

namespace {

CChildView* GridView() {
    return MainGridView();
}

} // namespace

CTxtToCsv::CTxtToCsv(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ＴＸＴ⇒ＣＳＶ"), Options{.Section = TxtToCsvSection}) {
    wxBoxSizer* body = Body();
    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxStaticText(this, wxID_ANY, W("1 分割数：")), 0, wxALIGN_CENTER_VERTICAL);
    segments_ = new wxStaticText(this, wxID_ANY, W("なし"), wxDefaultPosition, wxSize(60, -1));
    count->Add(segments_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    body->Add(count, 0, wxALL, 6);
    spaceCut_ = new wxCheckBox(this, wxID_ANY, W("2 分割後、各フィールド末尾のスペースを除去する"));
    body->Add(spaceCut_, 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, wxID_ANY, W("位置保存(&W)"));
    auto* load = new wxButton(this, wxID_ANY, W("位置読込(&R)"));
    buttons->Add(save, 0, wxRIGHT, 6);
    buttons->Add(load, 0);
    body->Add(buttons, 0, wxALL, 6);
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSavePositions(); });
    load->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadPositions(); });
}

bool CTxtToCsv::InitShori() {
    ShowSegments();
    TxtToCsvSettings saved;
    saved.Load(App().GetProfile());
    spaceCut_->SetValue(saved.SpaceCut == 1);
    Layout();
    Fit();
    return true;
}

// A null result means no view or a refused question, and the three callers then stop without a
// message of their own.
CChildView* CTxtToCsv::SplitView() {
    CChildView* view = GridView();
    if (!view) return nullptr;
    if (view->Grid.MultiSplitMode == 0) {
        if (!AskMultiSplitMode(this)) return nullptr;
        view->SetMultiSplitMode(this, 1);
    }
    return view;
}

std::vector<int> CTxtToCsv::Positions(CChildView& view) const {
    // SplitCount is held to the array's size so that the iterator range stays inside it; a
    // negative count gives an empty list.
    const int n = std::clamp(view.SplitCount, 0, static_cast<int>(view.SplitPositions.size()));
    return std::vector<int>(view.SplitPositions.begin(), view.SplitPositions.begin() + n);
}

void CTxtToCsv::SetPositions(CChildView& view, const std::vector<int>& positions) {
    const size_t n = std::min(positions.size(), view.SplitPositions.size());
    std::copy_n(positions.begin(), n, view.SplitPositions.begin());
    // Entries past n keep their old values; SplitCount is what marks them as unused.
    view.SplitCount = static_cast<int>(n);
}

void CTxtToCsv::ShowSegments() {
    CChildView* view = GridView();
    segments_->SetLabel(W(SplitSegmentsText(view ? view->SplitCount : 0).c_str()));
}

void CTxtToCsv::OnSavePositions() {
    CChildView* view = SplitView();
    if (!view) return;
    SaveSplitPositions(this, App().GetProfile(), Positions(*view));
}

void CTxtToCsv::OnLoadPositions() {
    CChildView* view = SplitView();
    if (!view) return;
    std::vector<int> positions = Positions(*view);
    if (!LoadSplitPositions(this, App().GetProfile(), positions)) return;
    SetPositions(*view, positions);
    ShowSegments();
    view->RecalcLayout();
}

void CTxtToCsv::OnStart() {
    CChildView* view = SplitView();
    if (!view) return;
    if (view->SplitCount <= 0) {
        MessageBoxById(this, "", 30422, mb::Ok | mb::IconInformation);
        return;
    }
    TxtToCsvSettings chosen;
    chosen.SpaceCut = spaceCut_->GetValue() ? 1 : 0;
    // The option is saved once the checks have passed and before the run, so it stays saved if the
    // run fails.
    chosen.Save(App().GetProfile());
    const int spaceCut = chosen.SpaceCut;
    std::vector<int> positions = Positions(*view);
    RunOptions run;
    run.Recalc = true;
    run.Redetect = 1; // the result is CSV
    run.AfterCommit = [view, this] {
        // The positions served their run: the view leaves the mode without asking.
        view->SplitCount = 0;
        view->SetMultiSplitMode(this, 0);
    };
    // The worker lambda borrows positions and spaceCut by reference, so it has to finish before
    // OnStart returns.
    RunShori(
        [&] {
            const int ok = SplitFixedWidthRecords(view->Store, this, positions, spaceCut);
            // This happens after a failed split as well: positions placed as 10 and 4 are then in
            // the view as 4 and 10.
            SetPositions(*view, positions); // the view's positions are sorted too
            return ok == 1 ? WorkerOutcome::Done : WorkerOutcome::Failed;
        },
        run);
}

} // namespace dv
