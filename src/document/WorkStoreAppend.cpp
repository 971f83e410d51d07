// Working-file store: joining and appending files, and the quoted-comma pass.
#include <algorithm>
#include <functional>
#include <iterator>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "document/AddReadOptions.h"
#include "document/ReadAhead.h"
#include "document/StoreDetail.h"
#include "document/StoreText.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"

namespace dv {

// ---- Appending one file ------------------------------------------------------------------

int WorkStore::FinishAppend(UiOwner owner, TextStream& target, int64_t start) {
    appendWriteFailed_ = !target.Flush();
    if (appendWriteFailed_) {
        // Nothing of a failed append stays: a record cut by the write would be kept half,
        // and the room it took is given back (the disk may be full).
        const std::string reason = target.LastError();
        target.CutBack(start);
        store::ShowWorkWriteFailure(owner, reason);
        return 0;
    }
    if (&target == WorkingFile.get() && appendsOpen_ == 0) {
        // Appended to the data outside a transaction: committed in one of their own.
        AppendTransaction own(*this, owner, start);
        return own.Ready() && own.Commit();
    }
    return 1;
}

int WorkStore::AppendFileToData(UiOwner owner, TextStream& target, const std::string& path, int firstRecord) {
    return AppendLines(owner, target, path, firstRecord, {}, true);
}

int WorkStore::AppendLines(UiOwner owner, TextStream& target, const std::string& path, int firstRecord,
                           std::string_view prefix, bool named) {
    if (&target == WorkingFile.get() && appendsOpen_ == 0) {
        // Into the data outside a transaction: the file is one of its own.
        AppendTransaction own(*this, owner);
        if (!own.Ready()) return 0;
        const int result = AppendLines(owner, target, path, firstRecord, prefix, named);
        return own.Commit() ? result : 0;
    }
    AppState& app = App();
    appendWriteFailed_ = false;
    // What leads each refusal or failure of the file: its name on a line of its own.
    const std::string refused = named ? path + "\n" : std::string();
    auto readFailed = [&](const std::string& reason) {
        MessageBoxById(owner, refused + (reason.empty() ? "" : reason + "\n"), 30003, mb::Ok | mb::IconError);
    };
    std::string error;
    auto file = TextStream::Open(GetShortPathIfLong(path), TextStream::Mode::Read, &error);
    if (!file) {
        readFailed(error);
        return 0;
    }
    int hasTab = 0;
    std::string delimiter;
    if (!CheckTextAndDelimiter(owner, *file, named ? path : std::string(), 0, 1, hasTab, delimiter)) {
        file.reset();
        return MessageBoxById(owner, "", 30037, mb::YesNo | mb::IconQuestion) == mb::IdYes ? 1 : 0;
    }
    // The file is only read: user-defined characters the user chose to replace are
    // replaced in the copied lines.
    const int64_t gaijiEnd = gaijiWindowEnd_;
    bool blankTabs = false;
    if (hasTab == 1 && delimiter.empty()) {
        blankTabs = true;
        hasTab = 0;
        delimiter = app.FieldDelimiter;
    }
    app.FieldDelimiter = delimiter;
    const char d = store::DelimiterByte(delimiter);

    auto convert = [&](std::string& line, int64_t lineStart) {
        if (gaijiEnd > 0 && lineStart < gaijiEnd)
            store::BlankUserDefined(line.data(), line.size(), static_cast<size_t>(gaijiEnd - lineStart));
        if (blankTabs)
            store::ReplaceByte(line, '\t', ' ');
        else if (hasTab == 1)
            store::ReplaceByte(line, '\t', d);
        else if (d != ',')
            store::ReplaceByte(line, ',', d);
    };

    // Whether convert() can change the line that starts at lineStart: most files need
    // no conversion at all, and their lines are then checked and copied as read.
    const bool replacesBytes = blankTabs || hasTab == 1 || d != ',';
    auto changes = [&](int64_t lineStart) { return replacesBytes || (gaijiEnd > 0 && lineStart < gaijiEnd); };

    // One pass: each record taken is checked and then copied. A record that does not
    // fit, or a failed read, cuts the target back to where the file began: nothing of
    // the file is kept unless every record taken fits.
    std::string_view view;
    int64_t length = 0;
    std::string line;
    int64_t lineNo = 0;
    const int64_t targetStart = target.Tell();
    auto refuse = [&](int result) {
        // Nothing of a refused file stays: its lines still buffered are dropped unwritten
        // (on a full disk writing them would fail), those written are cut away.
        if (target.CutBack(targetStart)) return result;
        appendWriteFailed_ = true;
        store::ShowWorkWriteFailure(owner, target.LastError());
        return 0;
    };
    if (!prefix.empty()) target.Write(prefix);
    // The file is read on a thread of its own, a few blocks ahead of the lines checked
    // and written here.
    file.reset();
    // One handle for the reading thread, one for the blocks read here.
    NativeFile source[2];
    for (NativeFile& f : source) {
        if (!f.Open(GetShortPathIfLong(path), NativeFile::Mode::Read)) {
            readFailed(f.LastError());
            return refuse(0);
        }
    }
    if (!readAhead_) readAhead_ = std::make_unique<ReadAhead>();
    ReadAhead& reader = *readAhead_;
    reader.Start([&source](int side, int64_t pos, char* buf, size_t n, std::string& reason) {
        NativeFile& f = source[side];
        const int64_t got = f.ReadAt(pos, buf, n);
        if (got < 0) reason = f.LastError();
        return got;
    });
    // The reader lets go of the file before it closes; its thread goes with the last
    // transaction.
    struct Finished {
        WorkStore& store;
        ~Finished() {
            if (store.appendsOpen_ == 0)
                store.readAhead_.reset();
            else if (store.readAhead_)
                store.readAhead_->Finish();
        }
    } finished{*this};
    // Lines copied as read (no conversion, ended by CR LF) that follow one another in the
    // block are written as one run, before the block goes back to the reader.
    const char* run = nullptr;
    size_t runBytes = 0;
    const std::function<void()> writeRun = [&] {
        if (runBytes > 0) target.Write(std::string_view(run, runBytes));
        runBytes = 0;
    };
    {
        store::Progress progress(source[0].Size());
        int64_t start = 0;
        bool crLf = false;
        for (;;) {
            if (!reader.NextLine(view, start, length, crLf, writeRun)) break;
            if (++lineNo < firstRecord) continue;
            if (length > MaxRecordBytes) {
                MessageBoxById(owner, refused + store::FormatLengthPrefix(length), 30005,
                               mb::Ok | mb::IconError);
                return refuse(1);
            }
            std::string_view converted = view;
            if (changes(start)) {
                line.assign(view);
                convert(line, start);
                converted = line;
            }
            // A record of n bytes has at most n + 1 fields: one shorter than MaxFields
            // bytes cannot hold too many (its conversion changes no length).
            if (length >= MaxFields && CountDelimiters(converted, d) > MaxFields) {
                MessageBoxById(owner, refused, 30010, mb::Ok | mb::IconError);
                return refuse(1);
            }
            if (crLf && converted.data() == view.data()) {
                const size_t bytes = view.size() + 2;
                if (runBytes > 0 && run + runBytes == view.data()) {
                    runBytes += bytes;
                } else {
                    writeRun();
                    run = view.data();
                    runBytes = bytes;
                }
            } else {
                writeRun();
                target.WriteLine(converted);
            }
            if (target.Failed()) break; // the rest would fail the same way
            progress.Advance(reader.Tell());
        }
        if (!target.Failed()) writeRun();
    }
    if (reader.Failed() && !target.Failed()) {
        readFailed(reader.LastError());
        return refuse(0);
    }
    return FinishAppend(owner, target, targetStart);
}

// ---- The append transaction ---------------------------------------------------------------

WorkStore::AppendTransaction::AppendTransaction(WorkStore& store, UiOwner owner)
    : AppendTransaction(store, owner, -1) {}

WorkStore::AppendTransaction::AppendTransaction(WorkStore& store, UiOwner owner, int64_t length)
    : store_(store), owner_(owner) {
    ++store_.appendsOpen_;
    TextStream* wf = store_.WorkingFile.get();
    // Nothing of the data may wait in the stream's buffer: taking back what is appended
    // never writes anything.
    if (!wf || !wf->Flush()) {
        if (wf) store::ShowWorkWriteFailure(owner_, wf->LastError());
        End();
        return;
    }
    // Nothing is appended to a working copy that is no longer the store's own alone (a
    // second name would see the bytes).
    if (const std::string changed = OwnFileChange(store_.WorkingPath); !changed.empty()) {
        store::ShowWorkWriteFailure(owner_, changed);
        End();
        return;
    }
    // Nor to one changed behind the store's back: the append's proof would take its changed
    // bytes as the store's.
    if (length < 0 && !store_.ProveData(owner_)) {
        End();
        return;
    }
    length_ = length >= 0 ? length : wf->Size();
    delimiter_ = App().FieldDelimiter;
    modified_ = store_.Modified;
    counts_.Note(store_);
    // What proves the data now proves them again once a roll back cut them back to this.
    proof_ = store_.shownRead_;
    changes_ = wf->Changes();
    if (length >= 0 || !proof_.Crcs(changes_)) proof_.Forget();
    ready_ = length_ >= 0;
    if (!ready_) {
        store::ShowWorkWriteFailure(owner_, wf->LastError());
        End();
    }
}

WorkStore::AppendTransaction::~AppendTransaction() {
    RollBack();
}

void WorkStore::AppendTransaction::End() {
    if (!ended_ && --store_.appendsOpen_ == 0) store_.readAhead_.reset();
    ended_ = true;
}

bool WorkStore::AppendTransaction::Changed() const {
    return ready_ && store_.WorkingFile && store_.WorkingFile->Size() != length_;
}

int WorkStore::AppendTransaction::AppendFile(const std::string& path, int firstRecord,
                                             const std::string& nameLine, bool named) {
    if (ended_) return 0;
    TextStream& wf = *store_.WorkingFile;
    // Data without a line end at their end get one before the file (the working copy has
    // one after every open; this keeps an append from joining two records).
    const int64_t size = wf.Size();
    std::string_view missing;
    if (!store::MissingLineEnd(wf, size, missing)) missing = {};
    std::string prefix(missing);
    if (!nameLine.empty()) prefix.append("\r\n").append(DataTextOfPath(nameLine)).append("\r\n");
    wf.Seek(size);
    return store_.AppendLines(owner_, wf, path, firstRecord, prefix, named);
}

int WorkStore::AppendTransaction::Commit() {
    if (ended_) return 0;
    WorkStore& s = store_;
    TextStream& wf = *s.WorkingFile;
    if (!wf.Flush()) {
        store::ShowWorkWriteFailure(owner_, wf.LastError());
        RollBack();
        return 0;
    }
    if (wf.Size() == length_) {
        End(); // nothing appended: nothing changes, and a watching index keeps watching
        KeepProof();
        return 1;
    }
    std::unique_ptr<store::PendingIndex> index = s.IndexBeside(owner_);
    if (!index) {
        RollBack();
        return 0;
    }
    End();
    s.AdoptIndex(owner_, *index, true);
    s.SumFieldWidths();
    s.Modified = 1;
    s.ChangedInPlace();
    s.RecalcLayout();
    return 1;
}

void WorkStore::AppendTransaction::KeepProof() {
    // Bytes taken back leave the data's bytes as they were, and the proof of them holds;
    // the copy's stamp moved with them, and the next proof reads it.
    TextStream* wf = store_.WorkingFile.get();
    if (!wf || wf->Changes() == changes_) return;
    store_.shownRead_ = std::move(proof_);
    store_.shownRead_.KeepBytes(wf->Changes());
}

void WorkStore::AppendTransaction::RollBack() {
    if (ended_) return;
    End();
    WorkStore& s = store_;
    // A stream that cannot be cut back stays failed: the next write to it names that.
    if (s.WorkingFile && s.WorkingFile->CutBack(length_)) KeepProof();
    App().FieldDelimiter = delimiter_;
    s.Modified = modified_;
    counts_.Put(s);
}

// ---- Joining files -------------------------------------------------------------------------

void SortFileNames(std::vector<std::string>& names, int order) {
    if (order != 1 && order != 2) return;
    // Names are compared by their bytes as the file system has them, character by
    // character in CP932 code order: a name in CP932 bytes by its codes, a UTF-8 name by
    // its own bytes (which have no CP932 meaning, and are not converted first).
    std::stable_sort(names.begin(), names.end(), [order](const std::string& a, const std::string& b) {
        const int c = store::CompareMultibyte(a, b);
        return order == 1 ? c < 0 : c > 0;
    });
}

int WorkStore::OpenFiles(UiOwner owner, int count, const std::string& folder, std::vector<std::string> names,
                         int askFirstRec) {
    AppState& app = App();
    Profile& profile = app.GetProfile();
    count = std::min<int>(count, static_cast<int>(names.size()));
    if (count <= 0) return 0;
    names.resize(static_cast<size_t>(count));
    AddReadOptions options;
    options.Load(profile);
    const int firstRec = options.FirstRec;
    const int addName = options.AddName;
    if (count >= 2) SortFileNames(names, options.AddJun);

    auto askAfterFirst = [&]() {
        if (count >= 2 && askFirstRec == 1 && firstRec > 1) {
            int r = MessageBoxById(owner, "", 30021, mb::YesNoCancel | mb::IconQuestion);
            if (r == mb::IdCancel || r == 0) return false;
            if (r == mb::IdYes) {
                options.FirstRec = 1;
                options.SaveFirstRec(profile);
            }
        }
        return true;
    };

    int first = 0;
    const bool opened = !WorkingFile;
    if (opened) {
        // New data: whatever a refused processing left in the undo slot is asked about
        // and closed first.
        if (!CloseWithPrompt(owner, 0)) return 0;
        DocumentPath.clear();
        const std::string path = folder + names[0];
        if (!OpenWorkingFile(owner, path, 1, "")) return 0;
        DocumentPath = path;
        UpdateFrameTitle();
        app.AddRecentFile(path);
        if (count == 1) {
            Modified = 1;
            RecalcLayout();
            return 1;
        }
        first = 1;
        if (!askAfterFirst()) return 0;
    }

    // The files appended up to a stop (a file refused and not gone on from, a cancel, a
    // write that failed) stay; a failed index takes all of them back.
    AppendTransaction append(*this, owner);
    if (!append.Ready()) return 0;
    int result = 1;
    for (int i = first; i < count && result; ++i) {
        std::string nameLine;
        if (addName == 1 || addName == 2)
            nameLine = addName == 1 ? names[static_cast<size_t>(i)] : folder + names[static_cast<size_t>(i)];
        if (append.AppendFile(folder + names[static_cast<size_t>(i)], firstRec, nameLine) == 0 ||
            (i == 0 && !askAfterFirst()))
            result = 0;
    }
    if (!append.Commit()) return 0;
    if (opened && result) {
        // Joined files are new data to save, as one file opened here is.
        Modified = 1;
        RecalcLayout();
    }
    return result;
}

int WorkStore::AppendWholeFile(UiOwner owner, const std::string& path) {
    if (!WorkingFile) return 0;
    AppendTransaction append(*this, owner);
    if (!append.Ready()) return 0;
    append.AppendFile(path, 1, "", false);
    // A text refused or not written left nothing: the data stay as they were.
    return append.Changed() && append.Commit();
}

// ---- Quoted-comma pass ----------------------------------------------------------------------

int WorkStore::ApplyCommaRep(std::unique_ptr<TextStream>& stream) {
    if (!stream) return 0;
    const std::string path = MakeTempFileName();
    if (path.empty()) return 0;
    auto fail = [&] {
        MessageBoxById(MainWindow(), "一時", 30003, mb::Ok | mb::IconError);
        store::DeleteWorkFile(path);
        return 0;
    };
    auto out = TextStream::Open(path, TextStream::Mode::OpenOrCreate);
    if (!out) return fail();
    stream->Seek(0);
    std::string line;
    while (stream->ReadLine(line)) out->WriteLine(CommaRepLine(line));
    // The pass keeps every NUL byte it reads: the converted copy holds no more of them
    // than the data were written with, which proves the data it read.
    const WrittenBytes source = stream->Written();
    const WrittenBytes made = out->Written();
    const bool written = out->Close() && !stream->Failed();
    const std::string lost = stream->Failed() ? stream->LastError() : std::string();
    out.reset();
    stream.reset();
    if (written) stream = TextStream::Open(path, TextStream::Mode::ReadWrite);
    if (!stream) {
        if (!lost.empty()) {
            ShowOpenFailure(MainWindow(), DataTitle(), lost);
            store::DeleteWorkFile(path);
            return 0;
        }
        return fail();
    }
    stream->Vouch(made.Bytes, source.Nuls);
    stream->KeepToData(made.Bytes);
    WorkingPath = path;
    return 1;
}

std::string CommaRepLine(const std::string& line) {
    const std::string& rep = App().CommaRep;
    if (rep == ",") return line;
    return ReplaceQuotedCommas(line, "\"", rep);
}

std::string ReplaceQuotedCommas(const std::string& input, const std::string& quote,
                                const std::string& replacement) {
    using store::FindCharWise;
    constexpr auto none = std::string_view::npos;
    const std::string commaQuote = "," + quote;
    const std::string quoteComma = quote + ",";
    auto commasReplaced = [&](std::string_view s) { return store::ReplaceCharWise(s, ",", replacement); };
    auto endsWithQuote = [&](const std::string& s) {
        return !quote.empty() && s.size() >= quote.size() &&
               s.compare(s.size() - quote.size(), quote.size(), quote) == 0;
    };
    std::string line = input;
    if (quote.empty()) return line;
    const size_t q = quote.size();

    // The first field.
    if (line.compare(0, q, quote) == 0) {
        size_t e = FindCharWise(line, quoteComma, q);
        if (e == none) {
            if (endsWithQuote(line)) {
                if (line.size() < 2 * q) return std::string();
                return commasReplaced(std::string_view(line).substr(q, line.size() - 2 * q));
            }
        } else {
            line = commasReplaced(std::string_view(line).substr(q, e - q)) + line.substr(e + q);
        }
    }

    // The other fields.
    size_t commas = 0;
    for (size_t i = 0; i < line.size();) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (line[i] == ',') ++commas;
        i += IsLeadByte(c) ? 2 : 1;
    }
    for (size_t round = 0; round < commas; ++round) {
        size_t e = FindCharWise(line, commaQuote);
        if (e == none) return line;
        size_t f = FindCharWise(line, quoteComma, e + 1);
        const size_t bodyStart = e + 1 + q;
        if (f != none) {
            std::string_view body;
            if (f > bodyStart) body = std::string_view(line).substr(bodyStart, f - bodyStart);
            std::string rest = f + q + 1 <= line.size() ? line.substr(f + q + 1) : std::string();
            line = line.substr(0, e + 1) + commasReplaced(body) + "," + rest;
        } else if (endsWithQuote(line) && line.size() >= bodyStart) {
            const size_t bodyEnd = line.size() - q;
            std::string_view body;
            if (bodyEnd > bodyStart) body = std::string_view(line).substr(bodyStart, bodyEnd - bodyStart);
            return line.substr(0, e) + "," + commasReplaced(body);
        } else {
            return line;
        }
    }
    return line;
}

} // namespace dv
