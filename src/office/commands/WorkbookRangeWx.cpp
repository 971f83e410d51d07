/*
 * Builds the range boxes, their spins and the whole-range buttons, and moves values between them
 * and a WorkbookRange. Set fills the boxes from a range, and Read takes them back row by row with
 * checks. kBoxValues and boxes_ share one order, so row r owns the entries r * 2 (start) and r * 2
 * + 1 (end). The column letters are derived from boxes 4 and 5 and have to be refreshed after a
 * change made in code.
 */
#include "office/commands/WorkbookRangeWx.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/Message.h"
#include "common/Numbers.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/WorkbookRange.h"
#include "platform/WxText.h"

namespace dv {

namespace {

// Red letters on light yellow.
const wxColour kLetterText(255, 0, 0);
const wxColour kLetterBack(255, 252, 181);

} // namespace

int NumberBox::Value() const {
    std::string s = Utf8FromWx(Text->GetValue());
    // atoi stops at a comma and would read "1,234" as 1. Text without a leading number gives 0, so
    // Read and ShowLetters clamp the result.
    std::erase(s, ',');
    return std::atoi(s.c_str());
}

void NumberBox::Set(int value) {
    value = std::clamp(value, Low, High);
    // ChangeValue sends no text event, so the handler that follows typing does not run; after a
    // column box is set here, the letters need their own ShowLetters call.
    Text->ChangeValue(WxFromUtf8(FormatGroupedNumber(value)));
    Spin->SetValue(value);
}

void NumberBox::Create(wxWindow* parent, wxSizer* sizer, int low, int high, int width) {
    Low = low;
    High = high;
    Text = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(width, -1), wxTE_RIGHT);
    Spin =
        new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    Spin->SetRange(low, high);
    Spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& ev) {
        Set(ev.GetPosition());
        ev.Skip(); // an owner's own handler follows
    });
    sizer->Add(Text, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(Spin, 0, wxALIGN_CENTER_VERTICAL);
}

WorkbookRangeBoxes::WorkbookRangeBoxes(wxWindow* parent, wxSizer* sizer, const char* allColumnsLabel) {
    // The seven columns are the row label, start box, its letters, the end label, end box, its
    // letters and the limits. Sheet and row lines fill the letter cells with spacers to stay
    // aligned.
    auto* grid = new wxFlexGridSizer(7, wxSize(6, 4));
    const char* rowLabels[3] = {"シート範囲：　開始", "行範囲：　開始", "列範囲：　開始"};
    const char* limits[3] = {"(1～999)", "(1～9,999)", "(1～9,999)"};
    for (int r = 0; r < 3; ++r) {
        grid->Add(new wxStaticText(parent, wxID_ANY, W(rowLabels[r])), 0, wxALIGN_CENTER_VERTICAL);
        for (int e = 0; e < 2; ++e) {
            if (e == 1) grid->Add(new wxStaticText(parent, wxID_ANY, W("終了")), 0, wxALIGN_CENTER_VERTICAL);
            NumberBox& box = boxes_[r * 2 + e];
            auto* pair = new wxBoxSizer(wxHORIZONTAL);
            box.Create(parent, pair, 1, r == 0 ? WorkbookRange::LastSheet : WorkbookRange::LastLine, 70);
            grid->Add(pair);
            if (r == 2) {
                letters_[e] =
                    new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(50, -1), wxTE_READONLY);
                letters_[e]->SetForegroundColour(kLetterText);
                letters_[e]->SetBackgroundColour(kLetterBack);
                grid->Add(letters_[e], 0, wxALIGN_CENTER_VERTICAL);
            } else {
                grid->AddSpacer(0);
            }
            const int index = r * 2 + e;
            // Indexes 4 and 5 are the column boxes. This handler sets the box itself before
            // ShowLetters, so the letters match the new number whichever spin handler runs first.
            if (index >= 4)
                box.Spin->Bind(wxEVT_SPIN, [this, index](wxSpinEvent& ev) {
                    boxes_[index].Set(ev.GetPosition());
                    ShowLetters();
                    ev.Skip();
                });
            if (r == 2) box.Text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ShowLetters(); });
        }
        grid->Add(new wxStaticText(parent, wxID_ANY, W(limits[r])), 0, wxALIGN_CENTER_VERTICAL);
    }
    sizer->Add(grid, 0, wxALL, 4);
    auto* rangeButtons = new wxBoxSizer(wxHORIZONTAL);
    const char* rangeLabels[4] = {"すべての範囲(&Z)", "全シート範囲(&K)", "全行範囲(&A)", allColumnsLabel};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new wxButton(parent, wxID_ANY, W(rangeLabels[i]));
        rangeButtons->Add(buttons_[i], 0, wxRIGHT, 4);
        buttons_[i]->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) {
            // Button 0 meets all three conditions and so resets sheets, rows and columns together.
            if (i == 0 || i == 1) SetRange(0, 1, WorkbookRange::LastSheet);
            if (i == 0 || i == 2) SetRange(1, 1, WorkbookRange::LastLine);
            if (i == 0 || i == 3) SetRange(2, 1, WorkbookRange::LastLine);
        });
    }
    sizer->Add(rangeButtons, 0, wxALL, 4);
}

namespace {

// The range's values in box order: sheets, rows, columns, each start then end.
constexpr int WorkbookRange::*kBoxValues[6] = {&WorkbookRange::SheetS,  &WorkbookRange::SheetE,
                                               &WorkbookRange::LineS,   &WorkbookRange::LineE,
                                               &WorkbookRange::ColumnS, &WorkbookRange::ColumnE};

} // namespace

void WorkbookRangeBoxes::Set(const WorkbookRange& range) {
    for (int i = 0; i < 6; ++i) boxes_[i].Set(range.*kBoxValues[i]);
    ShowLetters();
}

bool WorkbookRangeBoxes::Read(UiOwner owner, WorkbookRange& range,
                              const std::function<void(int row)>& rowRead) {
    for (int r = 0; r < 3; ++r) {
        int& start = range.*kBoxValues[r * 2];
        int& end = range.*kBoxValues[r * 2 + 1];
        start = std::clamp(boxes_[r * 2].Value(), 1, boxes_[r * 2].High);
        end = std::clamp(boxes_[r * 2 + 1].Value(), 1, boxes_[r * 2 + 1].High);
        // rowRead gets the row before its order is checked, so a refused row has been passed on
        // too. With start 10 and an emptied end box, the end reads as 0, is clamped to 1 and is
        // refused; later rows then keep the values range came with. An empty function here would
        // throw.
        rowRead(r);
        if (end < start) {
            MessageBoxById(owner, "", 30087, mb::Ok | mb::IconError);
            boxes_[r * 2 + 1].Text->SetFocus();
            return false;
        }
    }
    return true;
}

void WorkbookRangeBoxes::SetRange(int which, int from, int to) {
    boxes_[which * 2].Set(from);
    boxes_[which * 2 + 1].Set(to);
    if (which == 2) ShowLetters();
}

void WorkbookRangeBoxes::ShowLetters() {
    for (int e = 0; e < 2; ++e) {
        // While the user types, the box can be empty, which reads as 0 and is clamped to 1. Column
        // 1 is passed on as 0, hence v - 1.
        const int v = std::clamp(boxes_[4 + e].Value(), 1, 9999);
        letters_[e]->ChangeValue(CXlsSub::ExcelColumnName(v - 1));
    }
}

} // namespace dv
