// The record length edit (processing 8) and line-break insertion (processing 1) dialogs.
#pragma once

#include <string>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CLineLength : public CShoriDlgFrame {
public:
    explicit CLineLength(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxRadioButton* longest_ = nullptr; // 1003
    wxRadioButton* given_ = nullptr;   // 1005
    wxSpinCtrl* length_ = nullptr;     // 1046
};

class CMakeLine : public CShoriDlgFrame {
public:
    // `input`: the file to cut, chosen by the caller.
    CMakeLine(wxWindow* parent, std::string input);
    // The file written, valid after the dialog ended with OK.
    const std::string& OutputPath() const { return output_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnPreview();

    std::string input_, output_;
    wxTextCtrl* length_ = nullptr;  // 1001
    wxRadioButton* kinds_[3] = {};  // 1003 CR LF, 1005 LF, 1013 CR
    wxTextCtrl* preview_ = nullptr; // 1007
};

} // namespace dv
