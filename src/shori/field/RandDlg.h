// The random data dialog (processing 20): one field of every record filled with test
// data of one of eleven kinds. It stays open after each run, with undo and redo of the
// last processing, so several columns can be filled one after another.
#pragma once

#include <array>

#include "common/OrderedTextList.h"
#include "shori/field/MakeRand.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSimplebook;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class DateFormPanel;
class TimeFormPanel;

class CRandDlg : public CShoriDlgFrame {
public:
    explicit CRandDlg(wxWindow* parent);

    // Unchecks the eleven kind buttons and checks the one of `index`; its options show.
    void SelectMakeData(int index);
    int CheckedMakeData() const;

    // Button 1017 "max": the range end becomes the largest number.
    void OnNumberMax();

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The options of the checked kind read from the controls, checked and stored; false
    // after a refusal (its message shown, the focus on the control).
    bool ReadKindOptions(MakeRandOptions& o);
    // The options of `kind` (0 .. 10) are the ones shown.
    void ShowKindOptions(int kind);
    // A refusal with a leading text, the focus on `focus`.
    void RefuseWith(const char* prefix, int messageId, wxWindow* focus);

    wxSpinCtrl* field_ = nullptr; // 1046 (edit 1001)
    std::array<wxRadioButton*, 3> makeField_{};
    std::array<wxRadioButton*, RandKindCount> makeData_{};
    wxSimplebook* book_ = nullptr;              // one page of options per kind; the date
    std::array<int, RandKindCount> kindPage_{}; // and time kinds share theirs

    DateFormPanel* dates_ = nullptr;
    TimeFormPanel* times_ = nullptr;

    std::array<wxRadioButton*, 3> seibetu_{};
    wxCheckBox* asSample_ = nullptr;
    wxCheckBox* addRubi_ = nullptr;
    wxCheckBox* addSex_ = nullptr;
    wxChoice* sexType_ = nullptr;
    std::array<wxRadioButton*, 4> sepaName_{};

    wxSpinCtrl* barth1_ = nullptr;
    wxSpinCtrl* barth2_ = nullptr;
    std::array<wxRadioButton*, 2> barthSw_{};
    wxCheckBox* addNenrei_ = nullptr;

    wxChoice* fuKen_ = nullptr;
    wxCheckBox* renketu_ = nullptr;
    std::array<wxCheckBox*, 5> addressItems_{}; // Post, PrefCode, PrefName, CityName, CityUnder

    std::array<wxRadioButton*, 3> tel_{};
    wxCheckBox* addHyphen_ = nullptr;

    wxTextCtrl* num1_ = nullptr;
    wxTextCtrl* num2_ = nullptr;
    std::array<wxRadioButton*, 3> align_{};
    wxSpinCtrl* shousu_ = nullptr;
    std::array<wxRadioButton*, 2> shosuRnd_{};

    wxCheckBox* octet1Fix_ = nullptr;
    wxSpinCtrl* firstOctet_ = nullptr;

    wxSpinCtrl* pwKeta_ = nullptr;
    std::array<wxCheckBox*, 4> pwClasses_{}; // PWNum, PWALPH, PWalph, PWKigou

    std::array<wxRadioButton*, 3> sort_{};
    wxCheckBox* oomoji_ = nullptr;
    wxSpinCtrl* insSpc_ = nullptr;

    // The values of a run, one per record, made before the output begins.
    OrderedTextList RandomValues;
    int RandomRecordCount = 0;
};

} // namespace dv
