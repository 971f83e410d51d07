// The record split (processing 30) and record union (processing 29) dialogs.
#pragma once

#include "view/ShoriDlgFrame.h"

// Forward declarations suffice because the classes below hold only pointers to these controls;
// code that calls the controls has to include the wx headers.
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CRecSep : public CShoriDlgFrame {
public:
    explicit CRecSep(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // wxWidgets destroys child controls together with their parent window, so the pointers stay
    // raw.
    wxSpinCtrl* field_ = nullptr;
    wxRadioButton* after_ = nullptr;  // 1003
    wxRadioButton* before_ = nullptr; // 1005
};

class CRecUnion : public CShoriDlgFrame {
public:
    explicit CRecUnion(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* count_ = nullptr;
    wxRadioButton* direct_ = nullptr;    // 1003
    wxRadioButton* delimited_ = nullptr; // 1005
};

} // namespace dv
