// The records-to-files dialog (processing 28; in XML mode processing 1028): first
// record, records per file, folder, naming rule or names from each group's first
// record with a sample, extension, record tail and what to do with existing names.
#pragma once

#include <array>
#include <memory>

#include <wx/timer.h>

#include "view/ShoriDlgFrame.h"

class wxButton;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class OutputFolderChooser;

class CRecToFile : public CShoriDlgFrame {
public:
    explicit CRecToFile(wxWindow* parent, int xmlMode = 0);
    ~CRecToFile() override;

    int Initialised = 0;
    int XmlMode = 0;
    wxTimer TimerId; // one-shot: the XML-mode preset once the dialog has appeared
    int NameField1 = -1, NameField2 = -1, NameField3 = -1;
    int SampleRecord = 0;

    // The sample name from the slots' fields of SampleRecord; selects naming from the
    // first record.
    void UpdateSampleName();
    // "XML" and its sample button are enabled exactly for first record 2, one per file.
    void UpdateXmlChoice();
    void ShowXmlSample();
    wxTextCtrl* SampleBox() const { return sample_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The XML-mode preset, after the dialog has appeared.
    void ApplyXmlMode();
    void ExtensionClicked(int ext);
    void SelectRule(wxRadioButton* part);

    wxSpinCtrl* first_ = nullptr;
    wxSpinCtrl* count_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
    wxRadioButton* byRule_ = nullptr;
    wxRadioButton* fromRecord_ = nullptr;
    wxRadioButton* frontText_ = nullptr;
    wxRadioButton* frontSerial_ = nullptr;
    wxRadioButton* backText_ = nullptr;
    wxRadioButton* backSerial_ = nullptr;
    wxTextCtrl* frontString_ = nullptr;
    wxTextCtrl* backString_ = nullptr;
    std::array<wxSpinCtrl*, 3> nameSpins_{};
    std::array<wxTextCtrl*, 2> joins_{};
    wxTextCtrl* sample_ = nullptr;
    std::array<wxRadioButton*, 4> ext_{};
    wxButton* xmlSample_ = nullptr;
    std::array<wxRadioButton*, 3> tail_{};
    std::array<wxRadioButton*, 3> same_{};
};

} // namespace dv
