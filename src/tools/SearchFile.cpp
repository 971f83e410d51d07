#include "tools/SearchFile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/StringTable.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "office/bridge/DocSub.h"
#include "platform/Ascii.h"
#include "platform/BlockQueue.h"
#include "platform/Cp932.h"
#include "platform/Markup.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DV_PAIRS_SSE2 1
#endif
// GCC and clang on x86 also get a 32-byte variant, chosen at run time.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DV_PAIRS_AVX2 1
#endif

namespace dv {

namespace {
constexpr const char* kSearchSection = "SearchFile";
} // namespace

const SettingList<SearchFileKept>& SearchFileKept::Settings() {
    using O = SearchFileKept;
    auto saved = [](const O& o) { return std::min(o.Files, ListSlots - 1) + 1; };
    // clang-format off
    static const SettingList<O> list{
        Text("Goku", &O::Goku).Cp932().SavedIn(O::Choices),
        Int("AddLen", &O::AddLen, 0, 4).OrElse(2).SavedIn(O::Choices),
        Int("AddFileName", &O::AddFileName, 0, 2).OrElse(0).SavedIn(O::Choices),
        Flag("UnderLine", &O::UnderLine).SavedIn(O::Choices),
        Flag("OneHit", &O::OneHit).SavedIn(O::Choices),
        Flag("Exclude", &O::Exclude).SavedIn(O::Choices),
        Int("ExcludeHit", &O::ExcludeHit, 0, 5).SavedIn(O::Choices),
        Flag("AllText", &O::AllText).SavedIn(O::Choices),
        Text("ExcludeGokuA", &O::ExcludeGokuA).Cp932().SavedIn(O::ExcludeA),
        Text("ExcludeGokuB", &O::ExcludeGokuB).Cp932().SavedIn(O::ExcludeB),
        Flag("Marker", &O::Marker).SavedIn(O::Marking),
        Int("refMarker", &O::RefMarker).SavedIn(O::Marking),
        Int("FileType", &O::FileType, 0, 4).OrElse(0).SavedIn(O::Marking),
        Texts("Path", &O::Paths).UpTo(saved).In(O::FileList),
        Texts("Name", &O::Names).UpTo(saved).In(O::FileList),
    };
    // clang-format on
    return list;
}

void SearchFileKept::Load(Profile& profile) {
    Settings().Load(profile, kSearchSection, *this);
}

void SearchFileKept::LoadFiles(Profile& profile) {
    Files = ListSlots; // every slot is read
    Settings().LoadGroup(profile, kSearchSection, *this, FileList);
    Files = static_cast<int>(std::find(Paths.begin(), Paths.end(), std::string()) - Paths.begin());
}

void SearchFileKept::SaveGroup(Profile& profile, Group group) const {
    Settings().SaveGroup(profile, kSearchSection, *this, group);
}

namespace {

const std::string& OpenBracket() {
    static const std::string s = Sjis(u8"【");
    return s;
}
const std::string& CloseBracket() {
    static const std::string s = Sjis(u8"】");
    return s;
}

// A character start (code-page step) at or before x and not before lo (itself one):
// the byte after the last byte before x that no lead byte can be.
size_t CharStartAtOrBefore(std::string_view text, size_t lo, size_t x) {
    for (size_t j = x; j > lo; --j)
        if (!IsCp932Lead(static_cast<unsigned char>(text[j - 1]))) return j;
    return lo;
}

// Appends text with every LF as CR LF.
void WriteCrLf(ToolOutput& out, std::string_view text) {
    size_t from = 0;
    for (size_t lf; (lf = text.find('\n', from)) != std::string_view::npos; from = lf + 1) {
        out.Write(text.substr(from, lf - from));
        out.Write("\r\n");
    }
    out.Write(text.substr(from));
}

// Reads a file block by block as its text: up to its first zero byte, with every CR LF
// pair removed. Each block's text is appended to `text` (through `raw`, a buffer of
// rawSize bytes) and then `added` is called with the offset where it began. False after
// a message when the file cannot be opened or read.
bool ReadTextBlocks(UiOwner owner, const std::string& path, char* raw, size_t rawSize, std::string& text,
                    const std::function<void(size_t from)>& added) {
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::Read)) {
        ShowOpenFailure(owner, path, in.LastError());
        return false;
    }
    bool heldCr = false; // a CR at the end of the last block
    for (int64_t pos = 0;;) {
        const int64_t got = in.ReadAt(pos, raw, rawSize);
        if (got < 0) {
            ShowOpenFailure(owner, path, in.LastError());
            return false;
        }
        if (got == 0) break;
        pos += got;
        std::string_view block(raw, static_cast<size_t>(got));
        const void* zero = std::memchr(block.data(), 0, block.size());
        if (zero) block = block.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - block.data()));
        const size_t from = text.size();
        text.reserve(from + block.size() + 1);
        size_t at = 0;
        if (heldCr) {
            if (!block.empty() && block[0] == '\n')
                at = 1;
            else
                text += '\r';
            heldCr = false;
        }
        for (const char* cr;
             (cr = static_cast<const char*>(std::memchr(block.data() + at, '\r', block.size() - at)));) {
            const size_t c = static_cast<size_t>(cr - block.data());
            text.append(block.data() + at, c - at);
            if (c + 1 == block.size()) {
                heldCr = !zero;
                if (zero) text += '\r';
                at = block.size();
                break;
            }
            if (block[c + 1] == '\n') {
                at = c + 2;
            } else {
                text += '\r';
                at = c + 1;
            }
        }
        if (at < block.size()) text.append(block.data() + at, block.size() - at);
        added(from);
        if (zero) break;
    }
    if (heldCr) {
        const size_t from = text.size();
        text += '\r';
        added(from);
    }
    return true;
}

} // namespace

std::string ResultFileName(int resultType) {
    static const char* const Ext[] = {".txt", ".doc", ".pdf", ".xml", ".html"};
    return std::string("Result") + Ext[std::clamp(resultType, 0, 4)];
}

std::string CutContextBefore(std::string_view text, size_t hitPos, size_t L, int64_t textOffset) {
    if (textOffset + static_cast<int64_t>(hitPos) < static_cast<int64_t>(L))
        return std::string(text.substr(0, hitPos));
    size_t start = hitPos - L;
    if (!StartsCharFrom(text, 0, start)) ++start;
    return "...." + std::string(text.substr(start, hitPos - start));
}

std::string CutContextAfter(std::string_view text, size_t afterPos, size_t L) {
    const std::string_view rest = text.substr(std::min(afterPos, text.size()));
    if (rest.size() < L + 1) return std::string(rest);
    const size_t n = StartsCharFrom(text, afterPos, afterPos + L) ? L : L - 1;
    return std::string(rest.substr(0, n)) + "....";
}

bool ExclusionHolds(const SearchFileSettings& s, std::string_view probe) {
    const auto has = [&](const std::string& t) {
        return FindAtCharStart(probe, t) != std::string_view::npos;
    };
    switch (s.ExcludeCondition) {
    case 0:
        return has(s.ExcludeTermA);
    case 1:
        return !has(s.ExcludeTermA);
    case 2:
        return has(s.ExcludeTermA) && has(s.ExcludeTermB);
    case 3:
        return has(s.ExcludeTermA) || has(s.ExcludeTermB);
    case 4:
        return has(s.ExcludeTermA) && !has(s.ExcludeTermB);
    default:
        return !has(s.ExcludeTermA) && !has(s.ExcludeTermB);
    }
}

namespace {

// Appends a TXT (DOC, PDF) entry; the contexts are appended to `out` by the two calls.
template <class Before, class After>
void AppendTextEntry(const SearchFileSettings& s, std::string& out, int64_t n, std::string_view label,
                     const Before& before, const After& after) {
    static const std::string open = Sjis(u8"≪"), close = Sjis(u8"≫");
    char digits[24];
    out += '(';
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    out += ')';
    if (!label.empty()) out.append(open).append(label).append(close);
    out += '\n';
    before();
    out.append(OpenBracket()).append(s.SearchTerm).append(CloseBracket());
    after();
    out += '\n';
    if (s.UnderLineOn) out += "-------------------------------------------\n";
    out += '\n';
}

void AppendEntry(const SearchFileSettings& s, std::string& out, int64_t n, std::string_view label,
                 std::string_view before, std::string_view after, const std::string& markOpen,
                 const std::string& markClose) {
    char digits[24];
    const std::string_view number(
        digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
    switch (s.ResultType) {
    case 3: // XML
        out.append("\t<NO").append(number).append(">\n\t\t<FILE>");
        AppendMarkup(out, label, MarkupText::XmlContent);
        out += "</FILE>\n\t\t<TEXT>";
        AppendMarkup(out, before, MarkupText::XmlContent);
        out += OpenBracket();
        AppendMarkup(out, s.SearchTerm, MarkupText::XmlContent);
        out += CloseBracket();
        AppendMarkup(out, after, MarkupText::XmlContent);
        out.append("</TEXT>\n\t</NO").append(number).append(">\n");
        break;
    case 4: // HTML
        out.append("\t<tr>\n\t\t<td>(").append(number).append(") ");
        AppendMarkup(out, label, MarkupText::Content);
        out += "</td><br>\n\t\t<td>";
        AppendMarkup(out, before, MarkupText::Content);
        out += markOpen;
        AppendMarkup(out, s.SearchTerm, MarkupText::Content);
        out += markClose;
        AppendMarkup(out, after, MarkupText::Content);
        out += "</td><br>\n";
        if (s.UnderLineOn) out += "\t\t<hr><br>\n";
        out += "\t</tr>\n";
        break;
    default: // TXT, DOC, PDF
        AppendTextEntry(
            s, out, n, label, [&] { out.append(before); }, [&] { out.append(after); });
    }
}

} // namespace

namespace {

// The HTML marks around the term when marking is on; else both empty.
void MakeMarkers(const SearchFileSettings& s, std::string& markOpen, std::string& markClose) {
    if (s.ResultType != 4 || s.MarkerColour == -1) return;
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", s.MarkerColour & 0xFF, (s.MarkerColour >> 8) & 0xFF,
                  (s.MarkerColour >> 16) & 0xFF);
    markOpen = std::string("<B><FONT style='background-color:") + colour + "'>";
    markClose = "</FONT></B>";
}

} // namespace

void AppendHitEntry(const SearchFileSettings& s, std::string& result, int64_t n, std::string_view label,
                    std::string_view before, std::string_view after) {
    std::string markOpen, markClose;
    MakeMarkers(s, markOpen, markClose);
    AppendEntry(s, result, n, label, before, after, markOpen, markClose);
}

namespace {

constexpr size_t ResultBuffer = size_t(1) << 20;

// The text before and after the entries in a result text file of the type.
std::string_view ResultHead(int resultType) {
    if (resultType == 3) return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<Root>\n";
    if (resultType == 4) return "<html>\n<head>\n<title>Result</title>\n</head>\n<body>";
    return "";
}
std::string_view ResultTail(int resultType) {
    if (resultType == 3) return "</Root>\n";
    if (resultType == 4) return "</body>\n</html>\n";
    return "";
}

// Appends text with every LF as CR LF.
void AppendCrLf(std::string& out, std::string_view text) {
    size_t from = 0;
    for (const char* lf;
         (lf = static_cast<const char*>(std::memchr(text.data() + from, '\n', text.size() - from)));) {
        const size_t at = static_cast<size_t>(lf - text.data());
        out.append(text.data() + from, at - from).append("\r\n");
        from = at + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

// Appends a block of entries as a result text file holds them: a form feed followed by
// a carriage return goes, and so does a pair that such a removal brings together; every
// LF becomes CR LF. The form feeds at the block's end wait in `kept` for the next one
// (after the last block they are written as they are); `text` is a buffer for the call.
void AppendTextForm(std::string& out, std::string_view block, std::string& kept, std::string& text) {
    if (kept.empty() && !std::memchr(block.data(), '\x0D', block.size())) {
        const size_t feeds = block.size() - (block.find_last_not_of('\x0C') + 1);
        AppendCrLf(out, block.substr(0, block.size() - feeds));
        kept.assign(block.substr(block.size() - feeds));
        return;
    }
    text.swap(kept);
    kept.clear();
    for (size_t from = 0; from < block.size();) {
        const void* cr = std::memchr(block.data() + from, '\x0D', block.size() - from);
        const size_t c = cr ? static_cast<size_t>(static_cast<const char*>(cr) - block.data()) : block.size();
        text.append(block.data() + from, c - from);
        if (c == block.size()) break;
        if (!text.empty() && text.back() == '\x0C')
            text.pop_back();
        else
            text += '\x0D';
        from = c + 1;
    }
    const size_t feeds = text.size() - (text.find_last_not_of('\x0C') + 1);
    kept.assign(text, text.size() - feeds, feeds);
    text.resize(text.size() - feeds);
    AppendCrLf(out, text);
}

} // namespace

// The result text file, written on a thread of its own a block of entries at a time while
// the search fills the next block: the thread also puts each block in the text file's form.
// Only the thread touches `out`, `kept` and `scratch` between Start and Finish. A write
// that fails stops the queue: the search hears of it at its next hand-over.
class SearchResultFile::TextWriter {
public:
    ToolOutput out{ResultBuffer};
    std::string tail, kept, scratch;
    std::string ready; // the next block of entries, handed over by Hand

    ~TextWriter() { Finish(); }
    void Start() {
        thread_ = std::thread([this] { Loop(); });
    }
    // Gives `ready` to the thread, once it has taken the block before.
    void Hand() {
        std::string* slot = queue_.Fill(); // null: a write failed, the block is dropped
        if (slot) slot->swap(ready);
        ready.clear();
        if (slot) queue_.Publish();
    }
    // Waits until every block handed over is written and ends the thread; false when
    // a write failed.
    bool Finish() {
        if (thread_.joinable()) {
            queue_.Close();
            thread_.join();
        }
        return !failed_;
    }
    bool Failed() const { return failed_; }

private:
    void Loop() {
        std::string text;
        while (const std::string* block = queue_.Take()) {
            text.clear();
            AppendTextForm(text, *block, kept, scratch);
            out.WriteThrough(text);
            if (!out.Flush()) {
                failed_ = true;
                queue_.Stop();
                return;
            }
            queue_.Release();
        }
    }

    // One block written while the next waits and the search fills `ready`.
    BlockQueue<std::string> queue_{2};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

SearchResultFile::SearchResultFile() = default;

SearchResultFile::~SearchResultFile() {
    text_.reset();
    if (path_.empty()) return;
    file_.Close();
    RemoveFileLater(path_);
}

bool SearchResultFile::StartText(const SearchFileSettings& s, const std::string& target) {
    if (s.ResultType == 1 || s.ResultType == 2 || size_ > 0 || text_) return false;
    auto writer = std::make_unique<TextWriter>();
    if (!writer->out.Create(target)) return false;
    AppendCrLf(writer->ready, ResultHead(s.ResultType));
    writer->out.Write(writer->ready);
    writer->ready.clear();
    writer->tail = ResultTail(s.ResultType);
    writer->Start();
    text_ = std::move(writer);
    return true;
}

const std::string& SearchResultFile::TextTarget() const {
    static const std::string none;
    return text_ ? text_->out.Target() : none;
}

bool SearchResultFile::CommitText() {
    if (!text_) return false;
    const bool written = text_->Finish() && !failed_;
    std::string last;
    AppendCrLf(last, text_->kept);
    AppendCrLf(last, text_->tail);
    text_->out.Write(last);
    const bool done = written && text_->out.Commit(true);
    if (!done) error_ = text_->out.LastError();
    text_.reset();
    return done;
}

std::string SearchResultFile::LastError() {
    if (!error_.empty()) return error_;
    if (!text_) return file_.LastError();
    text_->Finish();
    return text_->out.LastError();
}

bool SearchResultFile::Take(std::string& pending, bool all) {
    if (pending.empty() || (!all && pending.size() < ResultBuffer)) return !failed_;
    if (text_) {
        text_->ready.swap(pending);
        size_ += static_cast<int64_t>(text_->ready.size());
        text_->Hand();
        failed_ = failed_ || text_->Failed();
        pending.clear();
        return !failed_;
    } else {
        if (!failed_ && path_.empty()) {
            path_ = MakeTempFileName();
            failed_ = path_.empty() || !file_.Open(path_, NativeFile::Mode::CreateReadWrite);
        }
        if (!failed_) failed_ = !file_.WriteAt(size_, pending.data(), pending.size());
    }
    size_ += static_cast<int64_t>(pending.size());
    pending.clear();
    return !failed_;
}

bool SearchResultFile::ForEachBlock(const std::function<void(std::string_view)>& block) const {
    if (failed_ || text_) return false;
    std::string buf(std::min<int64_t>(size_, static_cast<int64_t>(ResultBuffer)), '\0');
    for (int64_t pos = 0; pos < size_;) {
        const int64_t got = file_.ReadAt(pos, buf.data(), buf.size());
        if (got <= 0) return false;
        block(std::string_view(buf.data(), static_cast<size_t>(got)));
        pos += got;
    }
    return true;
}

std::string SearchResultFile::ReadAll() const {
    std::string text;
    text.reserve(static_cast<size_t>(size_));
    ForEachBlock([&](std::string_view b) { text.append(b); });
    return text;
}

HitCollector::HitCollector(const SearchFileSettings& s, std::string label, int64_t& hitCount,
                           std::string& result)
    : s_(s), label_(std::move(label)), hitCount_(hitCount), result_(result) {
    MakeMarkers(s, markOpen_, markClose_);
}

void HitCollector::Feed(std::string_view segment) {
    buf_.append(segment);
    Scan(false);
}

void HitCollector::Finish() {
    Scan(true);
    buf_.clear();
}

void HitCollector::Scan(bool final) {
    const std::string& term = s_.SearchTerm;
    const size_t L = static_cast<size_t>(s_.ContextLength);
    if (term.empty()) return;
    for (;;) {
        const size_t p = FindAtCharStart(buf_, term, pos_);
        if (p == std::string::npos) {
            // An occurrence may begin in the last bytes and end in the next segment.
            if (!final && buf_.size() >= term.size())
                pos_ = CharStartAtOrBefore(buf_, pos_, std::max(pos_, buf_.size() - term.size() + 1));
            break;
        }
        const size_t afterPos = p + term.size();
        if (!final && afterPos + L + 1 > buf_.size()) {
            pos_ = p; // its after-context is not all here yet
            break;
        }
        const std::string before = CutContextBefore(buf_, p, L, base_);
        const std::string after = CutContextAfter(buf_, afterPos, L);
        pos_ = afterPos;
        bool hit = true;
        if (s_.ExcludeOn) hit = ExclusionHolds(s_, before + "|" + after);
        if (hit) {
            ++hitCount_;
            AppendEntry(s_, result_, hitCount_, label_, before, after, markOpen_, markClose_);
        }
        // Resume at the end of the shown after-context, a character boundary.
        if (s_.SkipInsideContext) pos_ += after.size() - (after.size() > L ? 4 : 0);
    }
    // Bytes that no later context reaches are dropped, up to a byte that no lead byte can
    // be by either rule: the search's characters (code page) and the context cut's (byte
    // test, 0xFD and 0xFE too) both start after it, so the cut counts from the buffer's
    // start as from the text's.
    if (final || pos_ < L) return;
    size_t keep = pos_ - L;
    while (keep > 0 && IsLeadByte(static_cast<unsigned char>(buf_[keep - 1]))) --keep;
    if (keep >= (size_t(1) << 20) || keep > buf_.size() / 2) {
        buf_.erase(0, keep);
        base_ += static_cast<int64_t>(keep);
        pos_ -= keep;
    }
}

void CollectHits(const SearchFileSettings& s, int64_t& hitCount, std::string_view label,
                 std::string_view text, std::string& result) {
    HitCollector c(s, std::string(label), hitCount, result);
    c.Feed(text);
    c.Finish();
}

namespace {

constexpr char CR = '\x0D', LF = '\x0A';

// The bytes that can stand before a removed pair inside an occurrence: the term's bytes
// but its last. Up to four of them are also tested 16 or 32 bytes at a time.
struct PairHeads {
    bool Table[256] = {};
    unsigned char Bytes[4] = {};
    bool Vector = false; // Bytes holds every one (repeated to fill it)
    explicit PairHeads(std::string_view term) {
        size_t count = 0;
        for (size_t k = 0; k + 1 < term.size(); ++k) {
            const auto c = static_cast<unsigned char>(term[k]);
            if (!Table[c] && count < 4) Bytes[count] = c;
            if (!Table[c]) ++count;
            Table[c] = true;
        }
        Vector = count > 0 && count <= 4;
        for (size_t k = count; Vector && k < 4; ++k) Bytes[k] = Bytes[0];
    }
};

// The LF at or after `from` (2 at least) in t[0, n) that ends a CR LF pair whose byte
// before the CR is one of `heads`; n when none. Every line of a text ends in a pair: the
// pairs are found 16 or 32 bytes at a time rather than by a search for each line's end.
size_t PairsScalar(const char* t, size_t from, size_t n, const PairHeads& heads) {
    for (size_t i = from; i < n;) {
        const void* q = std::memchr(t + i, LF, n - i);
        if (!q) break;
        const size_t lf = static_cast<size_t>(static_cast<const char*>(q) - t);
        if (t[lf - 1] == CR && heads.Table[static_cast<unsigned char>(t[lf - 2])]) return lf;
        i = lf + 1;
    }
    return n;
}

#ifdef DV_PAIRS_SSE2
size_t PairsSse2(const char* t, size_t from, size_t n, const PairHeads& heads) {
    const __m128i lf = _mm_set1_epi8(LF), cr = _mm_set1_epi8(CR);
    const __m128i h0 = _mm_set1_epi8(static_cast<char>(heads.Bytes[0])),
                  h1 = _mm_set1_epi8(static_cast<char>(heads.Bytes[1])),
                  h2 = _mm_set1_epi8(static_cast<char>(heads.Bytes[2])),
                  h3 = _mm_set1_epi8(static_cast<char>(heads.Bytes[3]));
    const __m128i any = _mm_set1_epi8(static_cast<char>(heads.Vector ? 0 : -1));
    size_t i = from;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i - 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i - 2));
        const __m128i head =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, h0), _mm_cmpeq_epi8(c, h1)),
                                      _mm_or_si128(_mm_cmpeq_epi8(c, h2), _mm_cmpeq_epi8(c, h3))),
                         any);
        auto mask = static_cast<uint32_t>(_mm_movemask_epi8(
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(b, cr)), head)));
        for (; mask; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(mask));
            if (heads.Table[static_cast<unsigned char>(t[at - 2])]) return at;
        }
    }
    return PairsScalar(t, i, n, heads);
}
#endif

#ifdef DV_PAIRS_AVX2
__attribute__((target("avx2"))) size_t PairsAvx2(const char* t, size_t from, size_t n,
                                                 const PairHeads& heads) {
    const __m256i lf = _mm256_set1_epi8(LF), cr = _mm256_set1_epi8(CR);
    const __m256i h0 = _mm256_set1_epi8(static_cast<char>(heads.Bytes[0])),
                  h1 = _mm256_set1_epi8(static_cast<char>(heads.Bytes[1])),
                  h2 = _mm256_set1_epi8(static_cast<char>(heads.Bytes[2])),
                  h3 = _mm256_set1_epi8(static_cast<char>(heads.Bytes[3]));
    const __m256i any = _mm256_set1_epi8(static_cast<char>(heads.Vector ? 0 : -1));
    size_t i = from;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i - 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i - 2));
        const __m256i head = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(c, h0), _mm256_cmpeq_epi8(c, h1)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(c, h2), _mm256_cmpeq_epi8(c, h3))),
            any);
        auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(b, cr)), head)));
        for (; mask; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(mask));
            if (heads.Table[static_cast<unsigned char>(t[at - 2])]) return at;
        }
    }
    return PairsScalar(t, i, n, heads);
}
#endif

using PairsFn = size_t (*)(const char*, size_t, size_t, const PairHeads&);

PairsFn ChoosePairs() {
#ifdef DV_PAIRS_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return PairsAvx2;
#endif
#ifdef DV_PAIRS_SSE2
    return PairsSse2;
#else
    return PairsScalar;
#endif
}

size_t NextHeadPair(const char* t, size_t from, size_t n, const PairHeads& heads) {
    static const PairsFn pairs = ChoosePairs();
    return pairs(t, from, n, heads);
}

// The search of one file's bytes as read. The text searched is the bytes up to the
// first zero byte with every CR LF pair removed; a position in the buffer stands for
// the text's position of its byte, and the first byte of a pair for the byte after the
// pair. Occurrences are found by the byte search, and those that a removed pair splits
// by a look at each pair whose preceding byte the term holds; the text is made only for
// the contexts of an occurrence. The buffer keeps, before the search position, at least
// ContextLength bytes of text (or the file's start) and the length of the run of lead
// bytes that ends where it starts, so each test reads what it would read in the text
// searched whole.
class RawHitScan {
public:
    RawHitScan(const SearchFileSettings& s, std::string_view label, int64_t& hitCount, std::string& result)
        : s_(s), term_(s.SearchTerm), m_(term_.size()), L_(static_cast<size_t>(std::max(0, s.ContextLength))),
          label_(label), hitCount_(hitCount), result_(result), heads_(term_) {
        MakeMarkers(s, markOpen_, markClose_);
        cleanEntries_ = !s.ExcludeOn && s.ResultType != 3 && s.ResultType != 4;
    }

    bool Run(const FileBlockReader& read, size_t blockSize, const std::function<void()>& blockDone,
             const std::function<void(std::string_view)>& text) {
        buf_.resize(std::max<size_t>(blockSize, 2 * (L_ + m_) + 64));
        for (;;) {
            if (len_ == buf_.size()) buf_.resize(buf_.size() * 2); // nothing could be dropped
            const int64_t got =
                read(base_ + static_cast<int64_t>(len_), buf_.data() + len_, buf_.size() - len_);
            if (got < 0) return false;
            if (got == 0) {
                eof_ = true;
            } else {
                const void* zero = std::memchr(buf_.data() + len_, 0, static_cast<size_t>(got));
                if (zero) {
                    len_ = static_cast<size_t>(static_cast<const char*>(zero) - buf_.data());
                    eof_ = true;
                } else {
                    len_ += static_cast<size_t>(got);
                }
            }
            directAt_ = Unknown;
            const size_t undecided = Scan();
            if (text)
                PassText(text);
            else
                passed_ = len_; // no text is made: every byte read counts as given
            if (blockDone) blockDone();
            if (eof_) return true;
            // The search goes on from the first occurrence not yet decided, or from the
            // lead byte before it: a character start counted from the search position.
            size_t x = std::max(from_, undecided);
            if (x > from_ && buf_[x - 1] == CR) --x; // never between the two bytes of a pair
            if (LeadRun(x, from_, true).Count & 1) x = PrevByte(x, from_) - 1;
            from_ = x;
            Drop();
        }
    }

private:
    static constexpr size_t npos = std::string_view::npos;
    static constexpr size_t Unknown = npos - 1;
    const char* B() const { return buf_.data(); }
    bool IsPair(size_t i) const { return i + 1 < len_ && buf_[i] == CR && buf_[i + 1] == LF; }
    size_t SkipPairs(size_t i) const {
        while (IsPair(i)) i += 2;
        return i;
    }

    // Drops the bytes that no later test reads: those before the context of the search
    // position; the run of lead bytes that ends there is kept as a count.
    void Drop() {
        size_t got = 0;
        const size_t k = std::min(BackText(from_, L_, got), passed_);
        if (k == 0) return;
        const LeadBytes run = LeadRun(k, 0, false);
        carry_ = run.Count + (run.ToLo ? carry_ : 0);
        std::memmove(buf_.data(), buf_.data() + k, len_ - k);
        len_ -= k;
        base_ += static_cast<int64_t>(k);
        from_ -= k;
        passed_ -= k;
        nl_ = nl_ > k ? nl_ - k : 0;
    }

    // Gives the text of the bytes read since the last call, piece by piece; a CR at the
    // buffer's end waits for the byte after it.
    void PassText(const std::function<void(std::string_view)>& text) {
        size_t end = len_;
        if (!eof_ && end > passed_ && buf_[end - 1] == CR) --end;
        for (size_t x = passed_; x < end;) {
            const void* c = std::memchr(B() + x, CR, end - x);
            const size_t i = c ? static_cast<size_t>(static_cast<const char*>(c) - B()) : end;
            const bool pair = i < end && IsPair(i);
            const size_t stop = pair ? i : std::min(i + 1, end);
            if (stop > x) text(std::string_view(B() + x, stop - x));
            x = pair ? i + 2 : stop;
        }
        passed_ = end;
    }

    // The position `count` bytes of text before x (fewer, `got`, where the buffer starts).
    size_t BackText(size_t x, size_t count, size_t& got) const {
        got = 0;
        while (got < count && x > 0) {
            size_t y = x - std::min(count - got, x);
            // An LF whose CR lies before the range: the pair goes in whole.
            if (y > 0 && buf_[y] == LF && buf_[y - 1] == CR) --y;
            size_t pairs = 0;
            for (size_t i = y; i + 1 < x;) {
                const void* c = std::memchr(B() + i, CR, x - 1 - i);
                if (!c) break;
                i = static_cast<size_t>(static_cast<const char*>(c) - B());
                if (buf_[i + 1] == LF) {
                    ++pairs;
                    i += 2;
                } else {
                    ++i;
                }
            }
            got += x - y - 2 * pairs;
            x = y;
        }
        return x;
    }

    // The position after `count` bytes of text from x (fewer, `got`, where the text or
    // the buffer ends; `open` then says whether the text may go on after the buffer).
    size_t ForwardText(size_t x, size_t count, size_t& got, bool& open) const {
        got = 0;
        open = false;
        while (got < count) {
            x = SkipPairs(x);
            if (x >= len_ || (x + 1 == len_ && buf_[x] == CR && !eof_)) {
                open = !eof_;
                break;
            }
            // The bytes up to the next CR that begins a pair (or may begin one).
            const size_t end = std::min(len_, x + (count - got));
            size_t i = x;
            for (;;) {
                const void* c = std::memchr(B() + i, CR, end - i);
                if (!c) {
                    i = end;
                    break;
                }
                i = static_cast<size_t>(static_cast<const char*>(c) - B());
                if (i + 1 == len_ ? !eof_ : buf_[i + 1] == LF) break;
                ++i;
            }
            got += i - x;
            x = i;
        }
        return x;
    }

    // Appends the text of the bytes [x, y).
    void AppendText(std::string& out, size_t x, size_t y) const {
        while (x < y) {
            const void* c = std::memchr(B() + x, CR, y - x);
            const size_t i = c ? static_cast<size_t>(static_cast<const char*>(c) - B()) : y;
            if (i < y && i + 1 < y && buf_[i + 1] == LF) {
                out.append(B() + x, i - x);
                x = i + 2;
            } else {
                out.append(B() + x, std::min(i + 1, y) - x);
                x = std::min(i + 1, y);
            }
        }
    }

    // The position after the text's byte before x (removed pairs skipped), not below lo.
    size_t PrevByte(size_t x, size_t lo) const {
        while (x >= lo + 2 && buf_[x - 1] == LF && buf_[x - 2] == CR) x -= 2;
        return x;
    }

    struct LeadBytes {
        size_t Count;
        bool ToLo; // the run goes on to lo
    };
    // The run of lead bytes (code-page lead bytes, else the byte test's) that ends at x,
    // counted back to lo.
    LeadBytes LeadRun(size_t x, size_t lo, bool codePage) const {
        size_t k = 0;
        for (x = PrevByte(x, lo); x > lo; x = PrevByte(x - 1, lo)) {
            const auto c = static_cast<unsigned char>(buf_[x - 1]);
            if (!(codePage ? IsCp932Lead(c) : IsLeadByte(c))) return {k, false};
            ++k;
        }
        return {k, true};
    }

    // Whether an occurrence at x starts a character (code-page step), counted back to
    // the search position.
    bool StartsAt(size_t x) const { return (LeadRun(x, from_, true).Count & 1) == 0; }

    // Whether x starts a character by the byte test, counted back to lo; from the buffer's
    // start (lo 0) the count goes on before it.
    bool EvenLeadRun(size_t x, size_t lo) const {
        const LeadBytes run = LeadRun(x, lo, false);
        return ((run.Count + (lo == 0 && run.ToLo ? carry_ : 0)) & 1) == 0;
    }

    enum class Found { None, At, More };

    // The first occurrence at or after the search position whose first removed pair
    // is the one at c: its start and end.
    Found AcrossPair(size_t c, size_t& start, size_t& end) {
        size_t lo = c;
        while (lo > from_ && c - lo < m_ - 1 && buf_[lo - 1] != CR && buf_[lo - 1] != LF) --lo;
        if (lo == c) return Found::None;
        // The text after the pair, up to m - 1 bytes, ended by a CR or LF that stays.
        tail_.clear();
        tailEnd_.clear();
        bool open = false;
        for (size_t i = c + 2; tail_.size() + 1 < m_;) {
            if (i >= len_ || (buf_[i] == CR && i + 1 >= len_)) {
                open = !eof_;
                break;
            }
            if (IsPair(i)) {
                i += 2;
                continue;
            }
            if (buf_[i] == CR || buf_[i] == LF) break;
            tail_ += buf_[i++];
            tailEnd_.push_back(i);
        }
        for (size_t k = c - lo; k >= 1; --k) {
            if (std::memcmp(B() + c - k, term_.data(), k) != 0) continue;
            const size_t need = m_ - k;
            if (tail_.size() < need) {
                if (open) return Found::More;
                continue;
            }
            if (std::memcmp(tail_.data(), term_.data() + k, need) == 0) {
                start = c - k;
                end = tailEnd_[need - 1];
                return Found::At;
            }
        }
        return Found::None;
    }

    // The next removed pair at or after nl_ where an occurrence may begin before it: at
    // least one byte after the search position, the byte before it one of the term's.
    size_t NextPair() {
        if (m_ < 2) return npos; // a one-byte term never spans a pair
        nl_ = std::max(nl_, from_ + 2);
        if (nl_ >= len_) return npos;
        nl_ = NextHeadPair(B(), nl_, len_, heads_);
        return nl_ < len_ ? nl_ - 1 : npos;
    }

    // Searches on from from_; returns the first position where an occurrence may begin
    // that the bytes read so far do not decide (the buffer's end when none).
    size_t Scan() {
        for (;;) {
            if (directAt_ == Unknown || (directAt_ != npos && directAt_ < from_))
                directAt_ = FindBytes(std::string_view(B(), len_), term_, from_);
            const size_t c = NextPair();
            size_t start, end;
            if (c != npos && (directAt_ == npos || c < directAt_)) {
                const Found f = AcrossPair(c, start, end);
                if (f == Found::More) return c - std::min(c - from_, m_ - 1);
                if (f == Found::None) {
                    nl_ = c + 2;
                    continue;
                }
            } else if (directAt_ != npos) {
                start = directAt_;
                end = start + m_;
            } else {
                return len_ >= m_ ? std::max(from_, len_ - m_) : from_;
            }
            if (!StartsAt(start)) {
                from_ = start + 1;
                continue;
            }
            if (!Occurrence(start, end)) return start;
        }
    }

    // Takes the occurrence [start, end): false when its after-context is not all read.
    bool Occurrence(size_t start, size_t end) {
        size_t got;
        bool open;
        const size_t afterEnd = ForwardText(end, L_ + 1, got, open);
        if (open) return false;
        const bool afterMark = got == L_ + 1;
        size_t afterStop = afterEnd;
        if (afterMark) {
            afterStop = ForwardText(end, L_, got, open);
            if (!EvenLeadRun(afterStop, end)) afterStop = BackText(afterStop, 1, got);
        }
        size_t beforeFrom = BackText(start, L_, got);
        const bool beforeMark = got == L_;
        if (!beforeMark) {
            beforeFrom = 0;
        } else {
            beforeFrom = SkipPairs(beforeFrom);
            if (!EvenLeadRun(beforeFrom, 0)) beforeFrom = SkipPairs(beforeFrom + 1);
        }
        if (cleanEntries_) {
            Entry(beforeFrom, beforeMark, start, end, afterStop, afterMark);
        } else {
            bool hit = true;
            before_.assign(beforeMark ? "...." : "");
            AppendText(before_, beforeFrom, start);
            after_.clear();
            AppendText(after_, end, afterStop);
            if (afterMark) after_ += "....";
            if (s_.ExcludeOn) {
                probe_.assign(before_).append("|").append(after_);
                hit = ExclusionHolds(s_, probe_);
            }
            if (hit) AppendEntry(s_, result_, ++hitCount_, label_, before_, after_, markOpen_, markClose_);
        }
        from_ = s_.SkipInsideContext ? afterStop : end;
        return true;
    }

    // The TXT entry, its contexts copied straight from the buffer.
    void Entry(size_t beforeFrom, bool beforeMark, size_t start, size_t end, size_t afterStop,
               bool afterMark) {
        std::string& out = result_;
        AppendTextEntry(
            s_, out, ++hitCount_, label_,
            [&] {
                if (beforeMark) out += "....";
                AppendText(out, beforeFrom, start);
            },
            [&] {
                AppendText(out, end, afterStop);
                if (afterMark) out += "....";
            });
    }

    const SearchFileSettings& s_;
    const std::string& term_;
    const size_t m_, L_;
    std::string label_;
    int64_t& hitCount_;
    std::string& result_;
    std::string markOpen_, markClose_;
    bool cleanEntries_ = false; // TXT, DOC or PDF entries without the exclusion test
    const PairHeads heads_;
    std::string buf_; // the file's bytes from base_ on, len_ of them read
    size_t len_ = 0;
    int64_t base_ = 0;
    bool eof_ = false;
    size_t from_ = 0;           // the search position, a character start
    size_t directAt_ = Unknown; // the next byte-for-byte occurrence at or after from_
    size_t nl_ = 0;             // where the look for the next removed pair goes on
    size_t carry_ = 0;          // lead bytes (byte test) of the text just before the buffer
    size_t passed_ = 0;         // the bytes before it were given as text
    std::string before_, after_, probe_, tail_;
    std::vector<size_t> tailEnd_;
};

} // namespace

bool SearchesBytesAsRead(const SearchFileSettings& s) {
    return !s.SearchTerm.empty() &&
           s.SearchTerm.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool CollectFileHits(const SearchFileSettings& s, int64_t& hitCount, std::string_view label,
                     const FileBlockReader& read, size_t blockSize, std::string& result,
                     const std::function<void()>& blockDone,
                     const std::function<void(std::string_view)>& text) {
    return RawHitScan(s, label, hitCount, result).Run(read, blockSize, blockDone, text);
}

int64_t SearchFiles(UiOwner owner, const SearchFileSettings& s, const std::vector<std::string>& paths,
                    const std::string& allTextPath, SearchResultFile& resultFile,
                    const std::function<bool()>& betweenFiles, FilesRead* searched) {
    ToolProgress progress(static_cast<int>(paths.size()));
    int unread = 0; // files that could not be read, named and passed over
    // AllText.txt was asked for: one that cannot be made or put in place is named, and
    // the search goes on without it.
    ToolOutput allText;
    const bool all = !allTextPath.empty() && allText.Create(allTextPath);
    if (!allTextPath.empty() && !all) ShowWriteFailure(owner, allTextPath, allText.LastError());
    const auto placeAllText = [&] {
        if (all && !allText.Commit(true)) ShowWriteFailure(owner, allTextPath, allText.LastError());
    };
    const bool asRead = SearchesBytesAsRead(s);
    // The text of the bytes as read goes to AllText.txt only: without it the text is never
    // made (its pieces are cut at every line end).
    std::function<void(std::string_view)> allTextSink;
    if (all) allTextSink = [&](std::string_view text) { WriteCrLf(allText, text); };
    constexpr size_t Block = size_t(256) << 10; // small enough to stay in the cache while it is scanned
    const std::unique_ptr<char[]> raw(new char[Block]);
    std::string storage; // the text buffer, kept from file to file
    std::string result;  // entries not yet in the work file
    int64_t hitCount = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (betweenFiles && !betweenFiles()) {
            placeAllText();
            return -1;
        }
        const std::string& path = paths[i];
        progress.ui.SetStatusInfo(std::string("検索中...") + path);
        const std::string name = DataTextOfPath(GetFileNameFromPath(path));
        const std::string label = s.NameMode == 1 ? name : s.NameMode == 2 ? DataTextOfPath(path) : "";
        HitCollector hits(s, label, hitCount, result);
        hits.Pending().swap(storage);
        if (all) allText.Write("start" + OpenBracket() + name + CloseBracket() + "\r\n");
        const auto sink = [&](std::string_view segment) {
            hits.Feed(segment);
            if (all) WriteCrLf(allText, segment);
        };
        if (EndsWithNoCase(path, ".doc") || EndsWithNoCase(path, ".docx")) {
            sink(CDocSub().ReadWordDocumentText(path));
        } else if (asRead) {
            NativeFile in;
            const bool read = in.Open(path, NativeFile::Mode::Read) &&
                              CollectFileHits(
                                  s, hitCount, label,
                                  [&](int64_t pos, char* buf, size_t n) { return in.ReadAt(pos, buf, n); },
                                  Block, result, [&] { resultFile.Take(result); }, allTextSink);
            if (!read) {
                ShowOpenFailure(owner, path, in.LastError());
                ++unread;
            }
        } else if (!ReadTextBlocks(owner, path, raw.get(), Block, hits.Pending(), [&](size_t from) {
                       if (all) WriteCrLf(allText, std::string_view(hits.Pending()).substr(from));
                       hits.ScanPending();
                       resultFile.Take(result);
                   })) {
            ++unread;
        }
        hits.Finish();
        resultFile.Take(result);
        storage.swap(hits.Pending());
        if (all) allText.Write("\r\nend" + OpenBracket() + name + CloseBracket() + "\r\n\r\n");
        progress.ui.SetProgressPos(static_cast<int>(i + 1));
    }
    placeAllText();
    if (searched) *searched = {static_cast<int>(paths.size()) - unread, unread};
    if (!resultFile.Take(result, true)) {
        ShowWriteFailure(owner, resultFile.WritesText() ? resultFile.TextTarget() : WorkFolderPath(),
                         resultFile.LastError());
        return -1;
    }
    return hitCount;
}

int WriteResultTextFile(UiOwner owner, const std::string& path, std::string_view head,
                        const SearchResultFile& entries, std::string_view tail) {
    ToolOutput out;
    if (out.Create(path)) {
        WriteCrLf(out, head);
        std::string kept, text, chunk;
        const bool read = entries.ForEachBlock([&](std::string_view block) {
            chunk.clear();
            AppendTextForm(chunk, block, kept, text);
            out.Write(chunk);
        });
        WriteCrLf(out, kept);
        WriteCrLf(out, tail);
        if (read && out.Commit(true)) return 1;
    }
    ShowWriteFailure(owner, path, out.LastError());
    return 0;
}

int WriteSearchResultFile(UiOwner owner, const SearchFileSettings& s, const std::string& path,
                          SearchResultFile& result) {
    if (result.WritesText()) {
        if (result.TextTarget() == path && result.CommitText()) return 1;
        ShowWriteFailure(owner, path, result.LastError());
        return 0;
    }
    if (s.ResultType == 1 || s.ResultType == 2) {
        // The office suite takes the text whole.
        std::string text = result.ReadAll();
        for (size_t p; (p = text.find("\x0C\x0D")) != std::string::npos;) text.erase(p, 2);
        return CDocSub().SaveTextAsWordFile(path, text, s.ResultType == 1, s.MarkerColour, s.SearchTerm);
    }
    return WriteResultTextFile(owner, path, ResultHead(s.ResultType), result, ResultTail(s.ResultType));
}

bool StartDesktopResult(const SearchFileSettings& s, SearchResultFile& result) {
    const std::string desktop = DesktopFolder();
    return !desktop.empty() && result.StartText(s, desktop + PathSeparator() + ResultFileName(s.ResultType));
}

std::string SearchedFilesLine(const FilesRead& searched) {
    return searched.NotRead > 0
               ? FileCountsLine("検索した", searched.Read, "検索できなかった", searched.NotRead)
               : "";
}

int WriteSearchResult(UiOwner owner, const SearchFileSettings& s, int64_t hitCount, SearchResultFile& result,
                      const FilesRead& searched) {
    const std::string name = ResultFileName(s.ResultType);
    const std::string path = GetDesktopOutputPath(owner, name);
    if (path.empty()) return 0;
    int written = 0;
    {
        BusyScope busy(App().GetUi());
        written = WriteSearchResultFile(owner, s, path, result);
    }
    if (!written) return 0;
    const std::string prefix = SearchedFilesLine(searched) + "デスクトップの " + name + " に\n" +
                               InsertThousandsSeparators(std::to_string(hitCount)) + LoadStringById(30901);
    if (MessageBoxById(owner, prefix, 30116,
                       mb::YesNo | (searched.NotRead > 0 ? mb::IconWarning : mb::IconQuestion)) == mb::IdYes)
        OpenFolderInExplorer(owner, path + PathSeparator());
    return 1;
}

} // namespace dv
