#include "office/bridge/WorkbookCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "office/biff/BiffGlobals.h"
#include "office/bridge/BiffResults.h"
#include "office/bridge/BiffSheets.h"
#include "office/package/PackageCheck.h"
#include "office/package/WorkbookCells.h"
#include "office/suite/OfficeSuite.h"
#include "office/suite/SuiteCsv.h"
#include "office/text/PageTables.h"
#include "platform/Ascii.h"
#include "platform/CompoundFile.h"
#include "platform/FileKind.h"
#include "platform/MimePage.h"
#include "platform/TextDecode.h"
#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"

namespace dv {
namespace {

// The bytes of the file's start taken to tell what it is.
constexpr size_t HeadBytes = 1 << 16;

struct Rule;

// What a row of the policy is given: the file, what its first bytes show, and the
// result it fills.
struct Reading {
    NativeFile& File;
    int64_t Size = -1;              // -1: the file could not be read
    std::string Head;               // its first HeadBytes bytes
    FileKind Kind = FileKind::None; // what Head shows; None for a file not read or empty
    const std::function<bool()>& Stopped;
    std::atomic<int64_t>* Done;
    WorkbookCheck& Result;
    const Rule* Row = nullptr; // the row chosen
    bool IsStopped() const { return Stopped && Stopped(); }
};

// How a kind of file is checked: true when sound, with the copy the suite reads in the
// result; else false with the reason (none when stopped).
using Check = bool (*)(Reading&);

bool LeftToTheSuite(Reading&);
bool CheckZip(Reading&);
bool CheckCompound(Reading&);
bool CheckXml2003(Reading&);
bool CheckPage(Reading&);
bool CheckMimePage(Reading&);
bool CheckText(Reading&);

bool Unread(const Reading& in) {
    return in.Size < 0;
}
bool IsMimeHead(const Reading& in) {
    return IsMimePage(in.Head);
}
// A file that is only the first bytes of a compound file's signature: a book cut short.
// From its third byte on (0x11, a control character no text holds); one or two bytes
// are a text's as well (ﾐ, ﾐﾏ in CP932) and are read as one.
bool IsCutCompoundHead(const Reading& in) {
    constexpr std::string_view signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    constexpr size_t noText = 3;
    return in.Head.size() >= noText && in.Head.size() < signature.size() && signature.starts_with(in.Head);
}

// One row of the policy: the file it takes, what it is reported as, and how it is checked.
struct Rule {
    FileKind Head;                // what the file's first bytes show (KindOfHead)
    bool (*Also)(const Reading&); // and a further test of them, or none
    FileKind ReadAs;              // the kind reported when sound: the suite's import
    const char* RawCopy;          // the name ending of the copy of the bytes as read, or none
    const char* Refusal;          // why it is refused: without a check always, else when
                                  // its bytes are not the form their head shows
    Check Checked;                // how it is checked, or none: refused
};

// The policy of the check: the first row that takes the file decides. Sound files are
// read by the suite from the copy the check wrote (a copy of the bytes as read, named by
// RawCopy, or one written anew); the other reasons a file is refused are its check's:
//  - a file that cannot be opened or read is sound without a copy: the suite's run
//    reports it;
//  - a zip package: its parts (PackageCheck.h); the copy ".xlsx" is a package of the
//    parts that change what the suite shows (the data's, the document properties, the
//    links to other workbooks);
//  - a compound file (".xls"): its structure and workbook stream, read from the copy
//    (CompoundFault, CompoundFile.h);
//  - one XML document: the XML of 2003, a Workbook root in its namespace, read by the XML
//    reader (XmlReader.h) with its formulas' stored results (Stored);
//  - an HTML document, its DOCTYPE no DTD: in the set a meta element names where it
//    decodes in it, else in the one its bytes prove (TextDecode.h); its copy (".csv") is
//    the program's reading of its tables as a spreadsheet places them (PageTables.h), a
//    UTF-8 text of comma-separated fields (Separator ','). A page whose set is not decided
//    is refused naming the candidates, one past the sheet's size naming the limit;
//  - a single-file web page (MIME, MimePage.h): so from its first text/html part, reported
//    as HTML; refused when it has none that reads. Where that page is a frameset (a
//    workbook of several sheets), each sheet it names is read so from its own part, a copy
//    for each (SheetCopies); refused when it names none, or a sheet that is not there;
//    a frameset page elsewhere is refused, never read as its own text;
//  - a text, in the character set its bytes prove, with its separator (TextDecision): its
//    copy is the text as read (".txt") where the suite decodes that set exactly as the
//    program does (office::SuiteCharset), else the text decoded into UTF-8 (".csv"), and
//    Charset says which; one whose set is not decided is refused naming the candidates.
// Why a file of the first bytes of a compound file alone is refused.
constexpr const char* CutCompound = "複合ファイル（.xls）の先頭の数バイトだけです（ファイルが切れています）";

// clang-format off
constexpr Rule Policy[] = {
    // head              also        read as             copy     refusal                 check
    {FileKind::None,     Unread,     FileKind::None,     nullptr, nullptr,                LeftToTheSuite},
    {FileKind::None,     nullptr,    FileKind::None,     nullptr, "空のファイルです",     nullptr},
    {FileKind::Zip,      nullptr,    FileKind::Zip,      nullptr, "ZIP として読めません", CheckZip},
    {FileKind::Compound, nullptr,    FileKind::Compound, ".xls",  nullptr,                CheckCompound},
    {FileKind::Xml,      nullptr,    FileKind::Xml,      ".xml",  nullptr,                CheckXml2003},
    {FileKind::Html,     nullptr,    FileKind::Html,     ".html", nullptr,                CheckPage},
    {FileKind::Text,     IsMimeHead, FileKind::Html,     ".txt",  MimePageUnread,         CheckMimePage},
    {FileKind::Text,     IsCutCompoundHead, FileKind::Compound, nullptr, CutCompound,    nullptr},
    {FileKind::Text,     nullptr,    FileKind::Text,     ".txt",  nullptr,                CheckText},
};
// clang-format on

// The stored results of the formulas of an XML spreadsheet of 2003, where it has any.
void KeepStoredResults(Xml2003Handler& handler, WorkbookCheck& result) {
    handler.Finish();
    for (const auto& sheet : handler.Stored.Sheets)
        if (!sheet.empty()) {
            result.Stored = std::make_shared<StoredResults>(std::move(handler.Stored));
            return;
        }
}

// Puts the reading of a page's tables in the place of its decoded copy: the suite reads
// it as a UTF-8 text of comma-separated fields, and its sheet is compared with it.
bool TookPageTables(PageTables& tables, WorkbookCheck& result) {
    CheckedCopy copy = BytesCopy(tables.Csv(), ".csv");
    if (!copy) {
        result.Reason = copy.Reason.empty() ? CopyFailed : copy.Reason;
        return false;
    }
    result.Copy = std::move(copy.Path);
    result.CopyHold = std::move(copy.Hold);
    result.Separator = ',';
    result.SheetCells = {tables.Cells()};
    return true;
}

// Takes the copy of a single document, or its reason.
bool Took(CheckedCopy copy, WorkbookCheck& result) {
    result.Reason = std::move(copy.Reason);
    result.Copy = std::move(copy.Path);
    result.CopyHold = std::move(copy.Hold);
    return !result.Copy.empty();
}

// Takes the copy of the file's bytes as they are read (named with the row's RawCopy),
// each block handed to `feed` too.
bool CopiedAsRead(Reading& in, const std::function<void(const char*, size_t)>& feed) {
    return Took(CopyWhole(in.File, in.Size, in.Row->RawCopy, in.Stopped, in.Done, feed), in.Result);
}

bool Refused(WorkbookCheck& result, std::string reason) {
    result.Reason = std::move(reason);
    return false;
}

bool LeftToTheSuite(Reading&) {
    return true;
}

bool CheckZip(Reading& in) {
    ZipPackage package;
    if (!package.Open(std::move(in.File), in.Stopped)) {
        if (!in.IsStopped()) in.Result.Reason = in.Row->Refusal;
        return false;
    }
    return CheckPackage(package, in.Result, in.Stopped, in.Done);
}

bool CheckCompound(Reading& in) {
    // The copy is written first and its structure read from it: the suite reads the
    // bytes that were checked.
    if (!CopiedAsRead(in, [](const char*, size_t) {})) return false;
    NativeFile copy;
    if (!copy.Open(in.Result.Copy, NativeFile::Mode::Read)) return Refused(in.Result, CopyFailed);
    CompoundStream book;
    in.Result.Reason = CompoundFault(copy, in.Stopped, &book);
    if (!in.Result.Reason.empty()) return false;
    // The sheets as the stream's globals tell them: a book whose globals or sheets do not
    // read is refused, never left to another reading.
    const StreamRead read = [&](uint64_t at, void* out, size_t n) { return book.Read(at, out, n); };
    std::string unread;
    biff::Globals globals;
    if (!ReadBiffSheets(read, book.Size(), in.Result.Book, in.Stopped, &unread, &globals))
        return in.IsStopped() ? false : Refused(in.Result, std::move(unread));
    // The results its formulas store: the suite recalculates them all on load.
    auto stored = std::make_shared<StoredResults>();
    if (auto unread = ReadBiffResults(read, book.Size(), in.Result.Book, *stored, in.Stopped, &globals))
        return Refused(in.Result, std::move(*unread));
    if (in.IsStopped()) return false;
    for (const SheetInfo& sheet : in.Result.Book.Sheets) in.Result.SheetNames.push_back(sheet.Name);
    if (std::any_of(stored->Sheets.begin(), stored->Sheets.end(), [](const auto& s) { return !s.empty(); }))
        in.Result.Stored = std::move(stored);
    in.Result.BiffGlobals = std::make_shared<const biff::Globals>(std::move(globals));
    return true;
}

bool CheckXml2003(Reading& in) {
    Xml2003Handler handler;
    XmlReader reader(handler);
    if (!CopiedAsRead(in, [&](const char* p, size_t n) { reader.Feed(p, n); })) return false;
    if (!reader.Finish()) return Refused(in.Result, reader.Reason());
    in.Result.SheetCells = handler.Cells;
    in.Result.SheetNames = handler.Names;
    for (size_t i = 0; i < handler.Names.size(); ++i)
        in.Result.Book.Sheets.push_back(
            {handler.Names[i], SheetKind::Worksheet, handler.Hidden[i] != 0, {}, 0});
    if (handler.ActiveSheet < handler.Names.size()) in.Result.Book.Active = handler.ActiveSheet;
    KeepStoredResults(handler, in.Result);
    return true;
}

// Why a page of frames is refused where the pages its frames show are not at hand.
constexpr const char* FramesetUnread = "フレームのページです（表は別のページにあります）";

// Reads a web page whose bytes are copied (`raw`), starting with `start`, and given to
// `text`. Its character set is the one `declared` (a MIME part's) or else a meta element
// of its head names, where the whole page decodes strictly in it (a byte-order mark comes
// first), else the one its bytes show, as a text's. The page decoded into UTF-8 is read
// as a spreadsheet places its tables (PageTables), and the suite reads that reading as a
// text. A page of frames shows no text of its own: it is refused, or where `frames` is
// given, what it says of its frames goes there and no copy is taken.
bool ReadPage(Reading& in, const std::string& raw, std::string_view start, TextDecision& text,
              const std::string& declared, PageFrames* frames = nullptr) {
    WorkbookCheck& result = in.Result;
    const bool decided = text.Finish();
    std::unique_ptr<PageTablesReader> reader;
    auto read = [&](TextCode code) {
        reader = std::make_unique<PageTablesReader>();
        return PageCopy(raw, code, in.Stopped, [&](const char* p, size_t n) { reader->Feed(p, n); });
    };
    TextCode named = TextCode::Utf8;
    CheckedCopy copy;
    if (!(decided && text.Mark) && TextCodeOfName(declared, named)) copy = read(named);
    if (!copy && !in.IsStopped() && !(decided && text.Mark) && PageCharset(start, named)) copy = read(named);
    if (!copy && !in.IsStopped()) {
        if (!decided) return Refused(result, text.Reason);
        copy = read(text.Code);
    }
    if (!Took(std::move(copy), result)) return false;
    if (!reader->Finish()) return Refused(result, reader->Reason());
    const bool frameset = reader->Frames.Frameset;
    if (frames) *frames = std::move(reader->Frames);
    if (frameset) {
        result.Copy.clear();
        result.CopyHold.reset();
        return frames ? true : Refused(result, FramesetUnread);
    }
    return TookPageTables(reader->Tables, result);
}

bool CheckPage(Reading& in) {
    TextDecision text;
    if (!CopiedAsRead(in, [&](const char* p, size_t n) { text.Feed(p, n); })) return false;
    // The raw copy goes once the page's is written.
    const std::string raw = in.Result.Copy;
    auto rawHold = std::move(in.Result.CopyHold);
    return ReadPage(in, raw, in.Head, text, {});
}

// A page decoded into a copy of its own as its bytes come, its character set decided
// alongside and its first bytes kept.
struct DecodedPage {
    CheckedCopy Part;
    NativeFile Out;
    TextDecision Text;
    std::string Start;
    int64_t Written = 0;
    bool Wrote = true;

    bool Open(WorkbookCheck& result) {
        Part = BytesCopy({}, ".html");
        if (Part && Out.Open(Part.Path, NativeFile::Mode::ReadWrite)) return true;
        return Refused(result, Part ? std::string(CopyFailed) + "（" + Out.LastError() + "）" : Part.Reason);
    }
    void Add(const char* p, size_t n) {
        Wrote = Wrote && Out.WriteAt(Written, p, n);
        Written += static_cast<int64_t>(n);
        Text.Feed(p, n);
        if (Start.size() < HeadBytes) Start.append(p, std::min(n, HeadBytes - Start.size()));
    }
    bool Close(WorkbookCheck& result) {
        if (Out.Close() && Wrote) return true;
        return Refused(result, std::string(CopyFailed) + "（" + Out.LastError() + "）");
    }
};

// Reads the page `part` of the message whose copy is `raw`: decoded into a copy of its
// own and read as ReadPage reads it (`frames` as there).
bool ReadPart(Reading& in, const std::string& raw, const MimePart& part, PageFrames* frames) {
    DecodedPage page;
    if (!page.Open(in.Result)) return false;
    MimeBodyDecoder decoder(part.Encoding, [&](const char* p, size_t n) { page.Add(p, n); });
    NativeFile source;
    if (!source.Open(raw, NativeFile::Mode::Read)) return Refused(in.Result, CopyFailed);
    std::string block(1 << 16, '\0');
    bool decoded = true;
    for (int64_t at = part.Begin; at < part.End && decoded;) {
        if (in.IsStopped()) return false;
        const size_t n =
            static_cast<size_t>(std::min<int64_t>(part.End - at, static_cast<int64_t>(block.size())));
        if (source.ReadFullAt(at, block.data(), n) != static_cast<int64_t>(n))
            return Refused(in.Result, std::string(CopyFailed) + "（" + source.LastError() + "）");
        decoded = decoder.Feed(block.data(), n);
        at += static_cast<int64_t>(n);
    }
    decoded = decoded && decoder.Finish();
    if (!page.Close(in.Result)) return false;
    if (!decoded) return Refused(in.Result, MimePageUnread);
    return ReadPage(in, page.Part.Path, page.Start, page.Text, part.Charset, frames);
}

// Reads the sheets of a workbook saved as a single-file page of frames (`frames`, read
// from its first page; `raw` the message's copy): those the frameset's head lists, else
// those its tab strip links (the page of a frame whose links target another frame), each
// found among the message's pages by its location resolved as a browser resolves it and
// read as a page of its own. The sheets' copies, cells and names go to the result.
bool ReadFrames(Reading& in, const std::string& raw, const MimePageReader& message,
                const PageFrames& frames) {
    WorkbookCheck& result = in.Result;
    std::map<std::string, size_t> pages; // each page by its location, the first of a location
    for (size_t k = 0; k < message.Parts.size(); ++k)
        pages.emplace(ResolveLocation(message.Location, message.Parts[k].Location), k);
    const auto locationOf = [&](const MimePart& part) {
        return ResolveLocation(message.Location, part.Location);
    };
    const auto find = [&](const std::string& location) -> const MimePart* {
        const auto it = pages.find(location);
        return it == pages.end() ? nullptr : &message.Parts[it->second];
    };
    std::string base = locationOf(message.Parts[0]);
    if (!frames.Base.empty()) base = ResolveLocation(base, frames.Base);
    struct Sheet {
        std::string Name, Href, Location;
    };
    std::vector<Sheet> sheets;
    for (const PageFrames::Sheet& sheet : frames.Sheets)
        sheets.push_back({sheet.Name, sheet.Href, ResolveLocation(base, sheet.Href)});
    for (size_t f = 0; sheets.empty() && f < frames.Frames.size(); ++f) {
        const MimePart* part = find(ResolveLocation(base, frames.Frames[f].Source));
        if (!part) continue;
        PageFrames strip;
        if (!ReadPart(in, raw, *part, &strip)) {
            if (in.IsStopped()) return false;
            continue;
        }
        if (strip.Frameset || strip.Cut) continue;
        std::string stripBase = locationOf(*part);
        if (!strip.Base.empty()) stripBase = ResolveLocation(stripBase, strip.Base);
        for (const PageFrames::Link& link : strip.Links) {
            const bool shown =
                std::any_of(frames.Frames.begin(), frames.Frames.end(),
                            [&](const PageFrames::Frame& frame) { return frame.Name == link.Target; });
            if (shown) sheets.push_back({link.Text, link.Href, ResolveLocation(stripBase, link.Href)});
        }
    }
    result.Reason.clear();
    if (sheets.empty() || frames.Cut) return Refused(result, "フレームのページに、シートの一覧がありません");
    std::vector<std::string> copies, names;
    std::vector<int64_t> cells;
    std::vector<std::shared_ptr<void>> holds;
    for (const Sheet& sheet : sheets) {
        if (!SheetNameFits(sheet.Name))
            return Refused(result, "シート名「" + sheet.Name + "」はシートの名前になりません");
        for (const std::string& other : names)
            if (EqualNoCase(other, sheet.Name))
                return Refused(result, "シート名「" + sheet.Name + "」が重なっています");
        const MimePart* part = find(sheet.Location);
        if (!part)
            return Refused(result, "シート「" + sheet.Name + "」のページ（" + sheet.Href + "）がありません");
        if (!ReadPart(in, raw, *part, nullptr)) {
            if (!result.Reason.empty()) result.Reason = "シート「" + sheet.Name + "」：" + result.Reason;
            return false;
        }
        copies.push_back(result.Copy);
        holds.push_back(std::move(result.CopyHold));
        cells.push_back(result.SheetCells.empty() ? 0 : result.SheetCells[0]);
        names.push_back(sheet.Name);
    }
    result.Copy = copies[0];
    result.SheetCopies = std::move(copies);
    result.CopyHold = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(holds));
    result.SheetCells = std::move(cells);
    result.SheetNames = std::move(names);
    return true;
}

// A single-file web page is read from its page, written to a copy of its own as it is
// decoded, and is refused when it has none that decodes: never its source as cells. A
// page of frames (a workbook of several sheets) is read as the sheets it names.
bool CheckMimePage(Reading& in) {
    WorkbookCheck& result = in.Result;
    DecodedPage page;
    if (!page.Open(result)) return false;
    MimePageReader reader([&](const char* p, size_t n) { page.Add(p, n); });
    if (!CopiedAsRead(in, [&](const char* p, size_t n) { reader.Feed(p, n); })) return false;
    // The message's copy stays while its pages are read.
    const std::string raw = result.Copy;
    const auto rawHold = std::move(result.CopyHold);
    result.Copy.clear();
    const bool read = reader.Finish();
    if (!page.Close(result)) return false;
    if (!read) return Refused(result, in.Row->Refusal);
    result.Kind = in.Row->ReadAs; // a page from here on
    PageFrames frames;
    if (!ReadPage(in, page.Part.Path, page.Start, page.Text, reader.Charset, &frames)) return false;
    if (!frames.Frameset) return true;
    return ReadFrames(in, raw, reader, frames);
}

// The bytes are copied as read while their character set is decided; the suite reads
// that copy where it decodes the set as the program does, else the copy decoded into
// UTF-8 by the program.
bool CheckText(Reading& in) {
    TextDecision text;
    if (!CopiedAsRead(in, [&](const char* p, size_t n) { text.Feed(p, n); })) return false;
    if (!text.Finish()) return Refused(in.Result, text.Reason);
    in.Result.Separator = text.Separator;
    if (office::SuiteCharset(text.Code) != 0) {
        in.Result.Charset = text.Code;
        return true;
    }
    // The raw copy goes once the decoded one is written.
    const std::string raw = in.Result.Copy;
    auto rawHold = std::move(in.Result.CopyHold);
    return Took(DecodedCopy(raw, text.Code, in.Stopped), in.Result);
}

} // namespace

// Whether `name` can name a sheet: 1 to 31 characters, none of : \ / ? * [ ].
bool SheetNameFits(const std::string& name) {
    size_t characters = 0;
    for (const char c : name) {
        if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) return false;
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return characters >= 1 && characters <= 31;
}

WorkbookCheck CheckWorkbook(const std::string& path, const std::function<bool()>& stopped,
                            std::atomic<int64_t>* done) {
    WorkbookCheck result;
    NativeFile file;
    Reading in{file, -1, {}, FileKind::None, stopped, done, result};
    if (file.Open(path, NativeFile::Mode::Read)) {
        const int64_t size = file.Size();
        in.Head.assign(static_cast<size_t>(std::clamp<int64_t>(size, 0, HeadBytes)), '\0');
        if (size >= 0 &&
            file.ReadFullAt(0, in.Head.data(), in.Head.size()) == static_cast<int64_t>(in.Head.size()))
            in.Size = size;
    }
    if (in.Size > 0) in.Kind = KindOfHead(in.Head);
    for (const Rule& row : Policy) {
        if (row.Head != in.Kind || (row.Also && !row.Also(in))) continue;
        in.Row = &row;
        result.Kind = row.Head;
        const bool sound = row.Checked ? row.Checked(in) : Refused(result, row.Refusal);
        if (sound) {
            result.Kind = row.ReadAs;
        } else {
            result.Copy.clear();
            result.CopyHold.reset();
            result.SheetCells.clear();
            result.SheetNames.clear();
            result.SheetCopies.clear();
            result.Book = {};
            result.Stored.reset();
            result.Book = {};
        }
        result.Sound = sound;
        return result;
    }
    return result;
}

std::optional<std::string> SheetWithoutCells(const BookSheets& book, size_t index) {
    if (index >= book.Sheets.size()) return std::nullopt;
    const SheetInfo& sheet = book.Sheets[index];
    if (sheet.Kind == SheetKind::Chart) return "シート「" + sheet.Name + "」はグラフのシートです";
    if (sheet.Kind == SheetKind::Dialog) return "シート「" + sheet.Name + "」はダイアログのシートです";
    return std::nullopt;
}

std::optional<std::string> SheetDifference(const std::string& sheet, const WorkbookCheck& check,
                                           size_t index) {
    if (check.Kind == FileKind::Text && index == 0)
        return TextSheetDifference(sheet, check.Copy, check.Separator, "テキスト", check.Charset);
    if (check.Kind != FileKind::Html) return std::nullopt;
    if (index == 0 && check.SheetCopies.empty()) return TextSheetDifference(sheet, check.Copy, ',', "ページ");
    if (index >= check.SheetCopies.size()) return std::nullopt;
    auto differs = TextSheetDifference(sheet, check.SheetCopies[index], ',', "ページ");
    if (differs) *differs = "シート「" + check.SheetNames[index] + "」：" + *differs;
    return differs;
}

} // namespace dv
