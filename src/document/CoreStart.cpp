#include "document/CoreStart.h"

#include "common/AppState.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/PathNames.h"

namespace dv {

namespace {

// Asks whether a write-back the start cannot finish telling is told again at the next
// start: no removes its record.
void AskToTellAgain(UiOwner owner, std::string text, const UnfinishedWriteBack& w) {
    text += "\n\n次回の起動時にもう一度お知らせしますか？\n「いいえ」の場合は、今後お知らせしません。";
    if (App().GetUi().MessageBox(owner, text, AppState::AppName(), mb::YesNo | mb::IconWarning) == mb::IdNo)
        ForgetWriteBack(w);
}

} // namespace

void TellUnfinishedWriteBacks(UiOwner owner) {
    Ui& ui = App().GetUi();
    for (const UnfinishedWriteBack& w : FindUnfinishedWriteBacks()) {
        if (w.Unreadable) {
            // Only what the part read gives can be said: where to look.
            std::string text = "前回、ファイルへの保存が途中で止まった記録がありますが、読み取れません。\n" +
                               w.RecordPath +
                               "\n保存先のファイルが途中までしか書かれていないことがあります。\n";
            text += w.Target.empty()
                        ? "保存する内容の全体は、保存先のファイルと同じフォルダーに「(new)"
                          "」の付いた名前で置かれています。"
                        : "保存先: " + w.Target + "\n保存する内容の全体は、このフォルダーに「" +
                              NameOf(w.Copy) + "」（または「(new2)」などの付いた名前）で置かれています。\n" +
                              w.Folder;
            AskToTellAgain(owner, text, w);
            continue;
        }
        std::string text = "前回、次のファイルへの保存が途中で止まりました。\n" + w.Target + "\n";
        if (w.FolderAway) {
            text +=
                "このファイルのあるフォルダーが見つかりません（名前が変わったか、ドライブが外されています）。"
                "\n" +
                w.Folder +
                "\nこのファイルは途中までしか書かれていないことがあります。保存する内容の全体は次のファイルに"
                "置かれています。\n" +
                w.Copy;
            AskToTellAgain(owner, text, w);
            continue;
        }
        if (w.NewTextAtTarget)
            text +=
                "このファイルには保存する内容の全体が、ほかの名前とは別のファイルとして書かれています。\n";
        else if (w.TargetReplaced)
            text += "このファイルはその後、別のファイルに置き換えられています（このファイルには書き込みません"
                    "）。\n";
        if (!w.OtherNames.empty()) {
            // The file's number holds another file, or a text the user wrote since.
            text += "次の名前のファイルは、保存前の内容でも保存した内容でもありません（書き込みません）。\n";
            for (const std::string& name : w.OtherNames) text += name + "\n";
        }
        // The file saved into, by its identity: under every name that holds it now.
        if (w.Names.empty()) {
            if (w.OtherNames.empty())
                text += "保存先のファイルは、このフォルダーのどの名前にも見つかりません。\n";
        } else {
            if (w.Names != std::vector<std::string>{w.Target}) {
                text += "保存先のファイルは次の名前にあります。\n";
                for (const std::string& name : w.Names) text += name + "\n";
            }
            text += w.TargetUntouched ? "このファイルは保存前の内容のままです。"
                                      : "このファイルは途中までしか書かれていません。";
        }
        if (w.Source.empty()) {
            // Nothing whole can be offered.
            text += w.CopyGone
                        ? "保存する内容の全体を置いた次のファイルは、その後に移動または削除されています。"
                          "保存する内容の全体はもうありません。\n"
                        : "保存する内容の全体を置いた次のファイルは、その後に変わっています。\n";
            text += w.Copy;
            ui.MessageBox(owner, text, AppState::AppName(), mb::Ok | mb::IconWarning);
            ForgetWriteBack(w);
            continue;
        }
        text += "保存する内容の全体は次のファイルにあります。\n" + w.Source;
        if (!w.LinksToCopy.empty()) {
            text += "\nこのファイルは次のリンクから参照されているため、削除しません。";
            for (const std::string& link : w.LinksToCopy) text += "\n" + link;
        }
        if (w.Names.empty()) {
            ui.MessageBox(owner, text, AppState::AppName(), mb::Ok | mb::IconWarning);
            ForgetWriteBack(w); // the copy stays where the user was told it is
            continue;
        }
        text += "\n\nこの内容を保存先のファイルに書き込みますか？";
        if (ui.MessageBox(owner, text, AppState::AppName(), mb::YesNo | mb::IconWarning) != mb::IdYes) {
            ForgetWriteBack(w); // the copy stays where the user was told it is
            continue;
        }
        // A failure keeps the record: the next start tells it again.
        std::string error;
        if (!PutBackWriteBack(w, error)) ShowWriteFailure(owner, w.Names.front(), error);
    }
}

InstanceLock::Result StartCore(InstanceLock& lock) {
    const InstanceLock::Result r = lock.Acquire(AppState::AppName());
    if (r == InstanceLock::Result::Held) {
        // A save into a file of several names keeps its record in the work folder while
        // it writes the file; what a kill left there is told before the folder is cleared.
        TellUnfinishedWriteBacks(nullptr);
        ClearWorkFolder(lock);
    }
    return r;
}

} // namespace dv
