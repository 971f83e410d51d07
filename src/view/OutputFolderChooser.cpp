/*
 * Builds a group of radio buttons, a folder box and two buttons, and turns the user's choice into
 * an output folder. A radio button's position in radios_ is also its index in options_.Choices,
 * which is how Selected leads to SelectedPlace and from there to the branch Resolve takes.
 * Browsing fills the box and moves the selection to the folder choice, so the picked folder is the
 * one Resolve returns.
 */
#include "view/OutputFolderChooser.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "platform/WxText.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

OutputFolderChooser::OutputFolderChooser(CShoriDlgFrame* dialog, wxSizer* sizer, Options options)
    : dialog_(dialog), options_(std::move(options)) {
    // From here on read options_, since the parameter has been moved from.
    auto* box = new wxStaticBoxSizer(wxVERTICAL, dialog, options_.Title);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < options_.Choices.size(); ++i) {
        // Only the first button carries wxRB_GROUP; the later ones join its group, so choosing one
        // clears the others.
        auto* r = new wxRadioButton(box->GetStaticBox(), wxID_ANY, options_.Choices[i].Label,
                                    wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        radios->Add(r, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 12);
        radios_.push_back(r);
    }
    box->Add(radios, 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    folder_ = new wxTextCtrl(box->GetStaticBox(), fid::OutputFolder, "", wxDefaultPosition, wxSize(300, -1));
    row->Add(folder_, 1, wxALIGN_CENTER_VERTICAL);
    auto* browse = new wxButton(box->GetStaticBox(), options_.BrowseId, options_.BrowseLabel);
    row->Add(browse, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    auto* open = new wxButton(box->GetStaticBox(), options_.OpenId, options_.OpenLabel);
    row->Add(open, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    box->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    sizer->Add(box, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    // The handler captures this, so the chooser must live as long as its browse button can be
    // clicked.
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    open->Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnOpenOutputFolder, dialog_);
}

OutputFolderChooser::Options OutputFolderChooser::DesktopOrFolder(const char* title,
                                                                  const char* browseLabel) {
    return Options{.Title = WxFromUtf8(title),
                   .Choices = {{Place::DesktopNewFolder, WxFromUtf8("デスクトップの「新規フォルダ」 (&1)")},
                               {Place::Folder, WxFromUtf8("右のフォルダ(&2)")}},
                   .BrowseLabel = WxFromUtf8(browseLabel)};
}

int OutputFolderChooser::Selected() const {
    for (size_t i = 0; i < radios_.size(); ++i)
        if (radios_[i]->GetValue()) return static_cast<int>(i);
    return 0;
}

void OutputFolderChooser::Select(int index) {
    if (radios_.empty()) return;
    // With two choices, 5 becomes 1 and -1 becomes 0. The empty case has returned already, as its
    // upper bound of -1 would lie below the lower one.
    index = std::clamp(index, 0, static_cast<int>(radios_.size()) - 1);
    radios_[index]->SetValue(true);
}

OutputFolderChooser::Place OutputFolderChooser::SelectedPlace() const {
    // Selected returns 0 even without buttons, so an empty list must be caught before indexing.
    return options_.Choices.empty() ? Place::Folder : options_.Choices[Selected()].Kind;
}

std::string OutputFolderChooser::FolderText() const {
    return PathFromWx(folder_->GetValue());
}

void OutputFolderChooser::SetFolderText(const std::string& folder) {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    folder_->ChangeValue(WxFromPath(folder));
}

bool OutputFolderChooser::Resolve(std::string& folder) {
    folder.clear();
    switch (SelectedPlace()) {
    case Place::Same:
        return true;
    case Place::DesktopNewFolder:
        // Each call in this mode asks for a new folder, so call Resolve once per run, when the
        // output is really wanted.
        folder = CreateDesktopNewFolder();
        if (folder.empty()) {
            MessageBoxById(static_cast<wxWindow*>(dialog_), "", 30102, mb::Ok | mb::IconError);
            return false;
        }
        return true;
    case Place::Folder:
        folder = FolderText();
        if (folder.empty()) {
            MessageBoxById(static_cast<wxWindow*>(dialog_), "", 30088, mb::Ok | mb::IconError);
            folder_->SetFocus();
            return false;
        }
        return true;
    }
    return false;
}

void OutputFolderChooser::OnBrowse() {
    const std::string chosen = App().GetUi().ChooseFolder(static_cast<wxWindow*>(dialog_), "", FolderText());
    // An empty result leaves both the box and the selected place as they were.
    if (chosen.empty()) return;
    SetFolderText(chosen);
    // The folder choice is found by kind because its position depends on the options; in
    // DesktopOrFolder it is index 1. If no choice has that kind, the selection stays.
    for (size_t i = 0; i < options_.Choices.size(); ++i)
        if (options_.Choices[i].Kind == Place::Folder) Select(static_cast<int>(i));
}

} // namespace dv
