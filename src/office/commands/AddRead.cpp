/*
 * Checks and stores the settings for adding text files, and writes the chosen files ahead of the
 * loaded records. The data go from the working file to the output file of one store, so both must
 * exist before PrependFilesToData starts. A 0 from it may leave the output partly written.
 */
#include "office/commands/AddRead.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

int ReadAddReadOptions(UiOwner owner, Profile& p, int firstRec, int addJun, int addPos,
                       AddReadOptions& options) {
    if (firstRec < 1 || firstRec > 10) {
        MessageBoxById(owner, "", 30420, mb::Ok | mb::IconError);
        return 0;
    }
    options.FirstRec = firstRec;
    options.AddJun = addJun;
    options.AddPos = addPos;
    options.Save(p);
    return 1;
}

int PrependFilesToData(WorkStore& store, UiOwner owner, AddReadOptions& options, const std::string& folder,
                       std::vector<std::string> names) {
    if (!store.WorkingFile || !store.OutputFile) return 0;
    if (names.size() >= 2) SortFileNames(names, options.AddJun);
    int firstRec = options.FirstRec;
    if (firstRec > 1) {
        const int r = MessageBoxById(owner, "", 30021, mb::YesNoCancel | mb::IconQuestion);
        if (r == mb::IdCancel || r == 0) return 0;
        if (r == mb::IdYes) {
            // The files below are read with the local copy; the caller's options and the profile
            // change with it so that the answer outlasts this run.
            firstRec = 1;
            options.FirstRec = 1;
            options.SaveFirstRec(App().GetProfile());
        }
    }
    TextStream& out = *store.OutputFile;
    for (const std::string& name : names)
        if (!store.AppendFileToData(owner, out, folder + name, firstRec)) return 0;

    // The loaded records follow as they are: the working copy's lines end in CR LF.
    TextStream& in = *store.WorkingFile;
    // The copy must start at byte 0, wherever earlier reads left the position.
    if (!in.Seek(0)) return 0;
    ByteBuffer buf(TextStream::BufferSize);
    // Starting as true keeps empty loaded data from gaining a lone CR LF.
    bool ended = true;
    for (;;) {
        const size_t got = in.Read(buf.data(), buf.size());
        if (got == 0) break;
        out.Write(std::string_view(buf.data(), got));
        ended = buf[got - 1] == '\n';
    }
    if (!ended) out.Write("\r\n");
    return in.Failed() ? 0 : 1;
}

} // namespace dv
