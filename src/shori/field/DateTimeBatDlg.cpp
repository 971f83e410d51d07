/*
 * Collects the target field, the kind of series and its form, then builds the values and merges
 * them into the main store. The dialog owns the target and mode controls, while two panels own the
 * pickers and forms and load and save their own settings. A start stores the choices, checks the
 * range, stores the form, builds the series and only then starts the worker. The list lives in the
 * dialog for the length of a run.
 */
#include "shori/field/DateTimeBatDlg.h"

#include <algorithm>
#include <new>

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/DateTimeBat.h"
#include "shori/field/DateTimeFormWx.h"
#include "view/MainStore.h"

namespace dv {

CDateTimeBat::CDateTimeBat(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("日付時刻一括作成"),
                     {.Section = DateTimeSection, .Features = FontButton | ViewScroll | UndoRedo}) {
    wxStaticBoxSizer* g1 = AddGroup("1 対象フィールド");
    wxWindow* box1 = g1->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The range is provisional; InitShori narrows it to the fields of the data.
    field_ = MakeSpin(box1, 1001, 1, 1, 1, MaxFields);
    row->Add(field_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    const int fieldIds[3] = {1059, 1080, 1082};
    const char* fieldLabels[3] = {"左に挿入", "上書き", "右に挿入"};
    for (size_t i = 0; i < makeField_.size(); ++i) {
        makeField_[i] = new wxRadioButton(box1, fieldIds[i], WxFromUtf8(fieldLabels[i]), wxDefaultPosition,
                                          wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        row->Add(makeField_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
    g1->Add(row, 0, wxALL, 3);

    wxStaticBoxSizer* g2 = AddGroup("2 作成データ");
    wxWindow* box2 = g2->GetStaticBox();
    makeData_[0] =
        new wxRadioButton(box2, 1085, WxFromUtf8("日付"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    dates_ = new DateFormPanel(box2, 1122);
    // This button pairs with makeData_[0]: the radio buttons made in between are children of the
    // date panel, not siblings in this box, so they do not break the group.
    makeData_[1] = new wxRadioButton(box2, 1003, WxFromUtf8("時刻"));
    times_ = new TimeFormPanel(box2);
    g2->Add(makeData_[0], 0, wxALL, 3);
    g2->Add(dates_, 0, wxLEFT | wxBOTTOM, 16);
    g2->Add(makeData_[1], 0, wxALL, 3);
    g2->Add(times_, 0, wxLEFT | wxBOTTOM, 16);

    // The position is held to the existing fields before it is passed on, with 1 as the lowest
    // value even when there are no fields.
    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
        OnSelectFieldSpin(std::clamp(e.GetPosition(), 1, std::max(1, MainStore()->FieldCount)));
    });
}

bool CDateTimeBat::InitShori() {
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    DateTimeBatOptions o;
    o.Load(p, store.FieldCount);
    // The range is set before the value, so the value is set against the current number of fields.
    // The spin counts from 1 and SelField from 0, hence the + 1 here and the - 1 in OnStart.
    SetSpinRange(field_, 1, std::max(1, store.FieldCount));
    field_->SetValue(EstablishSingleTargetField(o.SelField) + 1);
    makeField_[static_cast<size_t>(o.MakeField)]->SetValue(true);
    makeData_[static_cast<size_t>(o.MakeData)]->SetValue(true);
    // The panels read their settings from the profile themselves; the forms that o loaded are not
    // used here.
    dates_->Load(p, Section());
    times_->Load(p, Section());
    return true;
}

void CDateTimeBat::OnStart() {
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    DateTimeBatOptions o;
    // An undo in the dialog may have taken fields away since the last run.
    SetSpinRange(field_, 1, std::max(1, store.FieldCount));
    o.SelField = field_->GetValue() - 1;
    o.MakeData = makeData_[1]->GetValue() ? 1 : 0;
    // Overwriting is the fallback when neither insert button is checked.
    o.MakeField = makeField_[0]->GetValue() ? 0 : makeField_[2]->GetValue() ? 2 : 1;
    o.SaveChoices(p);
    if (o.MakeData == 0) {
        // A refused range ends the start here: the choices are already stored, but the form and
        // range in the profile keep their earlier values.
        if (!dates_->ReadRange(*this, o.StartDate, o.EndDate)) return;
        dates_->Save(p, Section());
        o.DateForm = dates_->Form();
    } else {
        if (!times_->ReadRange(*this, o.StartTime, o.EndTime)) return;
        times_->Save(p, Section());
        o.TimeForm = times_->Form();
    }
    SeriesRecordCount = store.RecordCount;
    // Swapping with a fresh temporary empties the list and hands its old contents to the
    // temporary, which is destroyed at once. The builders append, so leftovers would shift every
    // value to a later record.
    TextList().Swap(SeriesValues);
    try {
        if (o.MakeData == 0)
            BuildDateSeries(App(), o, SeriesRecordCount, SeriesValues);
        else
            BuildTimeSeries(o, SeriesRecordCount, SeriesValues);
    } catch (const std::bad_alloc&) {
        // The builders do not touch the store, so running out of memory here leaves the data
        // unchanged. A half-built list is dropped by the swap at the next start.
        Refuse(30001, nullptr);
        return;
    }
    RunOptions options;
    options.StayOpen = true;
    options.AfterCommit = [&] {
        // The spin covers the fields the run added, and its field stays the marked one.
        SetSpinRange(field_, 1, std::max(1, store.FieldCount));
        OnSelectFieldSpin(field_->GetValue());
    };
    // The worker reads o and SeriesValues by reference, so it must be done before the swap below.
    RunShori(
        [&] {
            return RunDateTimeSeries(store, this, o, SeriesValues) == 1 ? WorkerOutcome::Done
                                                                        : WorkerOutcome::Failed;
        },
        options);
    TextList().Swap(SeriesValues); // nothing is kept between runs
}

} // namespace dv
