#include "document/CoreStart.h"

#include "common/AppState.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"

namespace dv {

void TellUnfinishedWriteBacks(UiOwner owner) {
    Ui& ui = App().GetUi();
    for (const UnfinishedWriteBack& w : FindUnfinishedWriteBacks(WorkFolderPath())) {
        std::string text = "前回、次のファイルへの保存が途中で止まりました。\n" + w.Target + "\n";
        if (!w.CopyWhole) {
            // The copy changed since: nothing whole can be offered.
            text += "このファイルは途中までしか書かれていない可能性があります。保存する内容の全体を置いた次の"
                    "ファイルは、"
                    "その後に変わっています。\n" +
                    w.Copy;
            ui.MessageBox(owner, text, AppState::AppName(), mb::Ok | mb::IconWarning);
            ForgetWriteBack(w);
            continue;
        }
        text += w.TargetUntouched ? "このファイルは保存前の内容のままです。"
                                  : "このファイルは途中までしか書かれていません。";
        text += "保存する内容の全体は次のファイルにあります。\n" + w.Copy +
                "\n\nこの内容を元のファイルに書き込みますか？";
        if (ui.MessageBox(owner, text, AppState::AppName(), mb::YesNo | mb::IconWarning) != mb::IdYes) {
            ForgetWriteBack(w); // the copy stays where the user was told it is
            continue;
        }
        std::string error;
        if (!PutBackWriteBack(w, error)) ShowWriteFailure(owner, w.Target, error);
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
