// The search of one term in many files on disk: every occurrence with a stretch of text
// before and after it, optionally tested against exclusion terms, collected into one
// result text and written as a result file on the desktop (text, document, PDF, XML or
// HTML), and optionally the texts of all searched files in "AllText.txt".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Paths.h"
#include "platform/TempFiles.h"
#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

// What the search dialog keeps in profile section "SearchFile", as its controls show
// it (texts CP932): the choices are saved by a start as they pass its checks, the list
// of files by a start and read back by its button.
struct SearchFileKept {
    static constexpr int ListSlots = 101; // "Path0" … "Path100", "Name0" … "Name100"

    std::string Goku; // the search term
    int AddLen = 2;   // the context's length: 200 × (AddLen + 1) bytes, 0 to 4
    int AddFileName = 0;
    int UnderLine = 0;
    int OneHit = 0;
    int Exclude = 0;
    int ExcludeHit = 0; // 0 to 5
    int AllText = 0;
    std::string ExcludeGokuA, ExcludeGokuB;
    int Marker = 1;
    int RefMarker = 0x00FFFF; // 0x00BBGGRR
    int FileType = 0;         // 0 to 4
    // The listed files, folder and name, up to the first empty folder; Files of them are
    // saved, then an empty row.
    std::array<std::string, ListSlots> Paths, Names;
    int Files = 0;

    enum Group { Choices = 1, ExcludeA, ExcludeB, Marking, FileList };

    static const SettingList<SearchFileKept>& Settings();
    // Everything but the list of files.
    void Load(Profile& profile);
    // The list of files, each slot.
    void LoadFiles(Profile& profile);
    void SaveGroup(Profile& profile, Group group) const;
};

// The settings of a run (profile section "SearchFile"); texts are CP932.
struct SearchFileSettings {
    std::string SearchTerm;
    int ContextLength = 600; // bytes before and after
    int NameMode = 0;        // 0 nothing, 1 file name, 2 full path
    int UnderLineOn = 0;
    int SkipInsideContext = 0;
    int ExcludeOn = 0;
    int ExcludeCondition = 0; // 0 … 5
    std::string ExcludeTermA, ExcludeTermB;
    int ResultType = 0;    // 0 TXT, 1 DOC, 2 PDF, 3 XML, 4 HTML
    int MarkerColour = -1; // 0x00BBGGRR, -1 no marking
};

// "Result" + ".txt", ".doc", ".pdf", ".xml" or ".html".
std::string ResultFileName(int resultType);

// The context before an occurrence at hitPos: the whole head when it is shorter than
// L, else "...." + its last L bytes (L − 1 when the cut falls on a trail byte).
// `text` starts at a character start; textOffset is its offset in the whole text.
std::string CutContextBefore(std::string_view text, size_t hitPos, size_t L, int64_t textOffset = 0);
// The context after an occurrence (afterPos: the end of the term): L bytes (L − 1 when
// the cut falls on a trail byte) + "...." when more than L bytes follow; else the whole
// rest of the text.
std::string CutContextAfter(std::string_view text, size_t afterPos, size_t L);
// Whether an occurrence with this probe (before + "|" + after) counts as a hit.
bool ExclusionHolds(const SearchFileSettings& s, std::string_view probe);

// Appends the entry of hit n (label: file name, path or nothing; CP932 texts).
void AppendHitEntry(const SearchFileSettings& s, std::string& result, int64_t n, std::string_view label,
                    std::string_view before, std::string_view after);

// The entries of a run's hits, written as they are found: a run holds no more of them
// in memory than one buffer, however many hits it finds. By default they go to a work
// file, removed with the object. For a TXT, XML or HTML result they can go straight
// into the result's text file instead (StartText), under a temporary beside it that
// only CommitText puts in place, so the entries are written once: by a thread of the
// object, while the search goes on.
class SearchResultFile {
public:
    SearchResultFile();
    SearchResultFile(const SearchResultFile&) = delete;
    SearchResultFile& operator=(const SearchResultFile&) = delete;
    ~SearchResultFile();

    // Makes the entries go straight into the text file of result type s.ResultType at
    // target (its head written first). False, and the work file kept, for DOC and PDF
    // or when target's folder takes no new file.
    bool StartText(const SearchFileSettings& s, const std::string& target);
    bool WritesText() const { return text_ != nullptr; }
    const std::string& TextTarget() const;
    // Adds the tail and puts the text file in place, replacing an older one; false
    // when a write failed (nothing is then left behind).
    bool CommitText();

    // Takes the entries gathered in `pending` (emptied) once they fill a buffer, or
    // always when `all`. False once a write failed.
    bool Take(std::string& pending, bool all = false);
    bool Failed() const { return failed_; }
    // The system's description of the failed write (the text file's writing is ended
    // first).
    std::string LastError();
    int64_t Size() const { return size_; }
    // Calls `block` with the entries in order, a buffer at a time; false when the
    // file could not be read (and always when they went straight into a text file).
    bool ForEachBlock(const std::function<void(std::string_view)>& block) const;
    std::string ReadAll() const;

private:
    mutable NativeFile file_;
    std::string path_, error_;
    int64_t size_ = 0;
    bool failed_ = false;
    class TextWriter;
    std::unique_ptr<TextWriter> text_;
};

// The search within one text that arrives in segments (a file's text read block by
// block, CR LF pairs already removed): the same hits as the text searched whole.
class HitCollector {
public:
    HitCollector(const SearchFileSettings& s, std::string label, int64_t& hitCount, std::string& result);
    void Feed(std::string_view segment);
    // The end of the text: the occurrences left are taken.
    void Finish();
    // The text not yet dropped: a reader may append to it and then call ScanPending.
    std::string& Pending() { return buf_; }
    void ScanPending() { Scan(false); }

private:
    void Scan(bool final);

    const SearchFileSettings& s_;
    std::string label_;
    int64_t& hitCount_;
    std::string& result_;
    std::string markOpen_, markClose_;
    std::string buf_; // text from offset base_ on; base_ is a character start
    int64_t base_ = 0;
    size_t pos_ = 0; // next search position in buf_, a character start
};

// CollectHits over a whole text.
void CollectHits(const SearchFileSettings& s, int64_t& hitCount, std::string_view label,
                 std::string_view text, std::string& result);

// Reads up to n bytes at pos into buf: the count, 0 at the end, -1 on error.
using FileBlockReader = std::function<int64_t(int64_t pos, char* buf, size_t n)>;

// Whether CollectFileHits can take the term: one without CR, LF and zero bytes.
bool SearchesBytesAsRead(const SearchFileSettings& s);
// The hits of CollectHits over a file's text (its bytes up to the first zero byte,
// every CR LF pair removed), found in the bytes as read, blocks of about blockSize
// bytes at a time: the text is made only around an occurrence. blockDone is called
// after each block; `text`, when given, with the whole text in order, piece by piece.
// False when a read failed (the hits before it are kept).
bool CollectFileHits(const SearchFileSettings& s, int64_t& hitCount, std::string_view label,
                     const FileBlockReader& read, size_t blockSize, std::string& result,
                     const std::function<void()>& blockDone = {},
                     const std::function<void(std::string_view)>& text = {});

// Searches the files in order, the entries of the hits into `result`. betweenFiles is
// called before each file and returns false to stop the run. allTextPath: where the
// texts of all files go ("" for none). Returns the hit count, or -1 when stopped (no
// result then) or when the entries could not be written to the work folder.
// `searched` receives the files searched and those that could not be read (named and
// passed over).
int64_t SearchFiles(UiOwner owner, const SearchFileSettings& s, const std::vector<std::string>& paths,
                    const std::string& allTextPath, SearchResultFile& result,
                    const std::function<bool()>& betweenFiles = {}, FilesRead* searched = nullptr);
// "検索したファイル : n個（検索できなかったファイル : m個）" and a line break when files could
// not be searched, else nothing: the head of the messages at the end of a search.
std::string SearchedFilesLine(const FilesRead& searched);

// Makes the entries of a run go straight into the result file on the desktop where
// its type and the folder allow (SearchResultFile::StartText).
bool StartDesktopResult(const SearchFileSettings& s, SearchResultFile& result);
// Writes the result file on the desktop from the entries and offers to show it, after
// how many files were searched when some could not be. 1 when written.
int WriteSearchResult(UiOwner owner, const SearchFileSettings& s, int64_t hitCount, SearchResultFile& result,
                      const FilesRead& searched = {});
// Writes the result file of type s.ResultType at path from the entries (commits them
// when they went straight to that path); 1 on success, 0 after a message.
int WriteSearchResultFile(UiOwner owner, const SearchFileSettings& s, const std::string& path,
                          SearchResultFile& result);
// Writes head, the entries and tail with every LF as CR LF and every form feed followed
// by a carriage return removed from the entries (also a pair that such a removal brings
// together); 1 on success, 0 after a message.
int WriteResultTextFile(UiOwner owner, const std::string& path, std::string_view head,
                        const SearchResultFile& entries, std::string_view tail);

} // namespace dv
