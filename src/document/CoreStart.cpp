#include "document/CoreStart.h"

#include "common/AppState.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"

namespace dv {

void TellUnfinishedWriteBacks(UiOwner owner) {
    Ui& ui = App().GetUi();
    for (const UnfinishedWriteBack& w : FindUnfinishedWriteBacks()) {
        std::string text = "前回、次のファイルへの保存が途中で止まりました。\n" + w.Target + "\n";
        if (w.NewTextAtTarget)
            text +=
                "このファイルには保存する内容の全体が、ほかの名前とは別のファイルとして書かれています。\n";
        else if (w.TargetReplaced)
            text += "このファイルはその後、別のファイルに置き換えられています（このファイルには書き込みません"
                    "）。\n";
        // The file saved into, by its identity: under every name that holds it now.
        if (w.Names.empty()) {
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
