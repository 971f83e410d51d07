// Spin controls get at least their best width, so that GTK shows both of their
// buttons: in a few dialogs of each kind (fixed ranges, ranges that follow the data,
// the other file's rows, a tool) once they are shown, and after a range grows.
#include <gtest/gtest.h>

#include <functional>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include "shori/char/MojiDelDlg.h"
#include "shori/field/KeikaDaysDlg.h"
#include "shori/field/RandDlg.h"
#include "shori/otherfile/MatchingDlg.h"
#include "shori/record/DblCountDlg.h"
#include "support/GuiFixtures.h"
#include "tools/FileRenameDlg.h"
#include "view/ShoriDlgFrame.h"

namespace dv::test {
namespace {

using SpinWidth = ViewWindow;

// Every spin below `w` is as wide as it needs; returns how many were checked.
int ExpectSpinsFit(wxWindow* w, const char* dialog) {
    int checked = 0;
    for (wxWindow* child : w->GetChildren()) {
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(child)) {
            ++checked;
            EXPECT_GE(spin->GetSize().x, spin->GetBestSize().x)
                << dialog << " spin " << spin->GetId() << " (" << spin->GetMin() << ".." << spin->GetMax()
                << ")";
        }
        checked += ExpectSpinsFit(child, dialog);
    }
    return checked;
}

TEST_F(SpinWidth, DialogsShowTheirSpinsWhole) {
    // Twelve fields, so the field spins' ranges grow past one digit after the layout.
    Load("a,b,c,d,e,f,g,h,i,j,k,l\r\n1,2,3,4,5,6,7,8,9,10,11,12\r\n");
    // Every record and field in the target range, so that no dialog asks to take them,
    // whatever selection an earlier run kept.
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = view->Store.RecordCount - 1;
    for (int f = 0; f < view->Store.FieldCount; ++f) view->Store.FieldMarks[static_cast<size_t>(f)] = 1;
    const std::pair<const char*, std::function<CShoriDlgFrame*()>> dialogs[] = {
        {"MojiDel", [&] { return new CMojiDel(frame); }},
        {"DblCount", [&] { return new CDblCount(frame); }},
        {"Rand", [&] { return new CRandDlg(frame); }},
        {"KeikaDays", [&] { return new CKeikaDays(frame); }},
        {"Matching", [&] { return new CMatching(frame); }},
        {"FileRename", [&] { return new CFileRename(frame); }},
    };
    for (const auto& [name, make] : dialogs) {
        CShoriDlgFrame* dlg = make();
        dlg->CallAfter([dlg, name] {
            Pump();
            EXPECT_GT(ExpectSpinsFit(dlg, name), 0) << name;
            // Nothing is pushed out of the dialog.
            const wxSize need = dlg->GetSizer()->GetMinSize();
            EXPECT_GE(dlg->GetClientSize().x, need.x) << name;
            EXPECT_GE(dlg->GetClientSize().y, need.y) << name;
            dlg->EndModal(wxID_CANCEL);
        });
        dlg->ShowModal();
        dlg->Destroy();
        Pump();
    }
}

TEST_F(SpinWidth, GrowingRangeWidensTheSpin) {
    auto* dlg = new wxDialog(frame, wxID_ANY, "spin");
    auto* panel = new wxPanel(dlg);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    wxSpinCtrl* spin = MakeSpin(panel, 1046, 1, 9, 1);
    inner->Add(spin);
    panel->SetSizer(inner);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel);
    dlg->SetSizerAndFit(outer);
    dlg->Show();
    Pump();
    SetSpinRange(spin, 1, 999999999);
    Pump();
    EXPECT_GE(spin->GetSize().x, spin->GetBestSize().x);
    EXPECT_GE(panel->GetSize().x, spin->GetRect().GetRight() + 1);
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
