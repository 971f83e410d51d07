// The matching-files dialog (processing 31): the source file with its preview, three
// key pairs with the source's field names, the comparison options, where the results go
// and whether they are CSV files or workbooks.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shori/otherfile/Matching.h"
#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class CPreviewListCtrl;

class CMatching : public CShoriDlgFrame {
public:
    explicit CMatching(wxWindow* parent);
    ~CMatching() override;

    // Sets the source (extension lower-cased: "csv", "xls", "xlsx"); 1 when set, 0 when
    // refused (the previous source stays).
    int SetSourceFile(const std::string& path, std::string extension);
    // Shows in the name edit the text of column `number` of the first preview row.
    void ShowSourceFieldName(int number, wxTextCtrl* edit);

    // For the dialog's test.
    wxSpinCtrl* DataSpin(int i) const { return dataSpins_[i]; }
    wxSpinCtrl* SourceSpin(int i) const { return sourceSpins_[i]; }
    wxTextCtrl* NameEdit(int i) const { return names_[i]; }
    OutputFolderChooser& Folder() { return *folder_; }
    const MatchingParams& Source() const { return params_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnSameAsData();

    MatchingParams params_;             // the source and its field count
    std::vector<std::string> firstRow_; // the source's first line, by field (CP932)
    wxTextCtrl* pathEdit_ = nullptr;
    wxStaticText* prompt_ = nullptr;
    CPreviewListCtrl* preview_ = nullptr;
    std::array<wxSpinCtrl*, MatchingPairCount> dataSpins_{};
    std::array<wxSpinCtrl*, MatchingPairCount> sourceSpins_{};
    std::array<wxTextCtrl*, MatchingPairCount> names_{};
    std::array<wxCheckBox*, 5> options_{};
    std::unique_ptr<OutputFolderChooser> folder_;
    wxRadioButton* csv_ = nullptr;
    wxRadioButton* workbook_ = nullptr;
};

} // namespace dv
