/*
 * Shows the append settings, stores them, and runs the append on files the user picks. InitShori
 * fills the controls from the profile; OnStart stores them, reads them back and asks for files.
 * With data loaded and the front position chosen, the work runs through RunShori and
 * PrependFilesToData; otherwise WorkStore::OpenFiles takes the files, and this dialog updates the
 * modified flag, layout and status panes itself.
 */
#include "office/commands/AddReadDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "document/WorkStore.h"
#include "office/commands/AddRead.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace dv {

CAddRead::CAddRead(wxWindow* parent)
    : CShoriDlgFrame(
          parent, W("追加読み込み"),
          Options{.Section = AddReadOptions::Section, .StartLabel = W("ファイルを指定して開始(&S)")}) {
    wxBoxSizer* body = Body();
    auto* first = new wxStaticBoxSizer(wxHORIZONTAL, this, W("1 追加する最初のレコード"));
    wxWindow* fb = first->GetStaticBox();
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    first_.Create(fb, pair, 1, 10, 50);
    first->Add(pair, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    first->Add(new wxStaticText(fb, wxID_ANY, W("レコード目から追加する（1～10)")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 4);
    body->Add(first, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    auto* order = new wxStaticBoxSizer(wxVERTICAL, this, W("2 複数ファイル指定時の追加順"));
    const char* orderLabels[3] = {"読取り順 (&1)", "ファイル名の昇順 (&2)", "ファイル名の降順 (&3)"};
    for (int i = 0; i < 3; ++i) {
        // Only the first button carries wxRB_GROUP, so these three exclude each other and stay
        // independent of the position pair below.
        orders_[i] = new wxRadioButton(order->GetStaticBox(), wxID_ANY, W(orderLabels[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        order->Add(orders_[i], 0, wxALL, 3);
    }
    body->Add(order, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    auto* position = new wxStaticBoxSizer(wxHORIZONTAL, this, W("3 追加位置"));
    const char* positionLabels[2] = {"ファイル前部 (&A)", "ファイル末尾 (&B)"};
    for (int i = 0; i < 2; ++i) {
        positions_[i] = new wxRadioButton(position->GetStaticBox(), wxID_ANY, W(positionLabels[i]),
                                          wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        position->Add(positions_[i], 0, wxALL, 4);
    }
    body->Add(position, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    // The settings are stored on cancel too: they serve the multi-file opens.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The result is ignored: a first record outside 1 to 10 shows its message, stores
            // nothing, and the dialog closes all the same.
            ReadAddReadOptions();
            EndModal(wxID_CANCEL);
        },
        wxID_CANCEL);
}

bool CAddRead::InitShori() {
    AddReadOptions o;
    o.Load(App().GetProfile());
    first_.Set(o.FirstRec);
    // The stored values index the button arrays directly, so Load must yield 0 to 2 here and 0 or
    // 1 for the position.
    orders_[o.AddJun]->SetValue(true);
    positions_[o.AddPos]->SetValue(true);
    Layout();
    Fit();
    return true;
}

int CAddRead::ReadAddReadOptions() {
    AddReadOptions o;
    const int order = orders_[1]->GetValue() ? 1 : orders_[2]->GetValue() ? 2 : 0;
    const int position = positions_[0]->GetValue() ? 0 : 1;
    // The dv:: prefix is needed because this method's own name hides the free function.
    return dv::ReadAddReadOptions(this, App().GetProfile(), first_.Value(), order, position, o);
}

void CAddRead::OnStart() {
    AppState& app = App();
    AddReadOptions o;
    if (!ReadAddReadOptions()) return;
    o.Load(app.GetProfile());
    std::string folder;
    std::vector<std::string> names;
    if (SelectFilesToOpen(folder, names, 0) == 0) return;
    // PrependFilesToData joins folder and name without adding a separator, so the folder must end
    // in one.
    folder += PathSeparator();
    WorkStore* store = MainStore();
    if (!store) return;
    if (o.AddPos == 0 && store->IsLoaded()) {
        RunOptions run;
        run.Recalc = true;
        RunShori(
            [&] {
                // o, folder and names are captured by reference, so they must outlive the run.
                return PrependFilesToData(*store, this, o, folder, names) == 1 ? WorkerOutcome::Done
                                                                               : WorkerOutcome::Failed;
            },
            run);
        return;
    }
    // Only data that changed are marked modified: a failed write in place is cut back whole.
    const int64_t before = store->IsLoaded() ? store->WorkingFile->Size() : -1;
    {
        BusyScope busy(app.GetUi());
        store->OpenFiles(this, static_cast<int>(names.size()), folder, names, 0);
    }
    if (!store->IsLoaded()) return; // the open was refused: the dialog stays
    if (store->WorkingFile->Size() != before) store->Modified = 1;
    FrameLink().RecalcLayout();
    store->UpdateStatusPanes();
    EndModal(wxID_OK);
}

} // namespace dv
