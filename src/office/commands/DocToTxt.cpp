/*
 * Converts a list of word-processor documents to text and PDF files in three passes. The first
 * plans each row, settling at once those that are unusable, clash with an earlier row or are up to
 * date. The second hands the remaining jobs to CDocSub in one call. The third stamps the outputs
 * with their document's time, counts them and reports the final status of each row. That time
 * stamp links one run to the next: with NoChange set, an output whose time equals its document's
 * is not made again.
 */
#include "office/commands/DocToTxt.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/AppState.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "office/bridge/DocSub.h"
#include "platform/Ascii.h"
#include "platform/TempFiles.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

const char* const kSection = "DocToTxt";

// The name without a final ".doc" or ".docx" (any case); empty when it has neither.
std::string DocumentBase(const std::string& name) {
    // The size test demands a non-empty base: "report.DOCX" gives "report", while a file named
    // just ".doc" gives an empty result and is treated as no document.
    for (const std::string_view ext : {".docx", ".doc"}) {
        if (name.size() > ext.size() && EndsWithNoCase(name, ext))
            return name.substr(0, name.size() - ext.size());
    }
    return {};
}

// False also when the time cannot be read, so a missing output counts as out of date and is made.
bool SameTime(const std::string& path, fs::file_time_type time) {
    std::error_code ec;
    const auto t = fs::last_write_time(fs::path(path), ec);
    return !ec && t == time;
}

} // namespace

// FolderPath belongs to no group, so it is written only by the full Save, which the dialog calls
// after its folder check.
const SettingList<DocToTxtSettings>& DocToTxtSettings::Settings() {
    using O = DocToTxtSettings;
    // Saved by the dialog as it starts.
    // clang-format off
    static const SettingList<O> list{
        Flag("MakeTXT", &O::MakeTXT).SavedIn(MakeGroup),
        Flag("MakePDF", &O::MakePDF).SavedIn(MakeGroup),
        Int("Folder", &O::Folder, 0, 2).SavedIn(PlaceGroup),
        Text("FolderPath", &O::FolderPath),
        Flag("NoChange", &O::NoChange).SavedIn(PlaceGroup),
    };
    // clang-format on
    return list;
}

void DocToTxtSettings::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void DocToTxtSettings::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void DocToTxtSettings::SaveGroup(Profile& p, int group) const {
    Settings().SaveGroup(p, kSection, *this, group);
}

std::string DocumentSizeText(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path), ec);
    if (ec) return {};
    // Adding 1023 rounds up: 1 byte gives 1, 1025 bytes give 2, and 2,000,000 bytes give "1,954".
    // An empty file gives 0.
    return InsertThousandsSeparators(std::to_string((size + 1023) / 1024));
}

int DocToTxtJob::ConvertListedFiles(const std::vector<std::string>& paths,
                                    const std::function<void(size_t, const char*)>& status) {
    Ui& ui = App().GetUi();
    ui.SetProgressRange(0, static_cast<int>(paths.size()));
    ui.SetProgressPos(0);

    // Plan every row first: its outputs, what is up to date, and outputs that an
    // earlier row of this run already claims (a.doc and a.docx).
    struct Plan {
        size_t Row;
        fs::file_time_type Time;
        bool HasTime;
    };
    // jobs and plans grow together, so plans[k] describes jobs[k] and its Row leads back to the
    // path. Rows settled during planning have no entry in either.
    std::vector<CDocSub::Conversion> jobs;
    std::vector<Plan> plans;
    std::set<std::string> claimed;
    // Each row gets its final status either in the planning loop or from its job, so no null
    // pointer is left when the statuses are reported at the end.
    std::vector<const char*> final(paths.size(), nullptr);
    for (size_t i = 0; i < paths.size(); ++i) {
        status(i, docstatus::Running);
        const std::string& path = paths[i];
        std::error_code ec;
        const auto time = fs::last_write_time(fs::path(path), ec);
        const bool hasTime = !ec;
        const std::string name = GetFileNameFromPath(path);
        if (name.empty()) {
            final[i] = docstatus::BadPath;
            continue;
        }
        const std::string base = DocumentBase(name);
        if (base.empty()) {
            final[i] = docstatus::NotDocument;
            continue;
        }
        // The extra 1 drops the separator: "C:\a\b.doc" gives "C:\a". This relies on full paths,
        // and outputs of later documents from other folders go to this folder too.
        if (OutputFolder.empty()) OutputFolder = path.substr(0, path.size() - name.size() - 1);
        const std::string stem = OutputFolder + PathSeparator() + base;
        std::string textPath = Settings.MakeTXT ? stem + ".txt" : std::string();
        std::string pdfPath = Settings.MakePDF ? stem + ".pdf" : std::string();
        // One clashing name fails the whole row, so with both kinds wanted NotMade grows by 2 even
        // if only one name was taken.
        if ((!textPath.empty() && claimed.count(textPath)) || (!pdfPath.empty() && claimed.count(pdfPath))) {
            final[i] = docstatus::Failed;
            NotMade += !textPath.empty() + !pdfPath.empty();
            continue;
        }
        // Names are claimed before the up-to-date test. Otherwise a current a.txt made from a.doc
        // would look free, and a.docx in the same list would overwrite it.
        if (!textPath.empty()) claimed.insert(textPath);
        if (!pdfPath.empty()) claimed.insert(pdfPath);
        if (Settings.NoChange && hasTime) {
            // An emptied path means the output is not wanted: with a current text file and an
            // outdated PDF, only the PDF is made.
            if (!textPath.empty() && SameTime(textPath, time)) textPath.clear();
            if (!pdfPath.empty() && SameTime(pdfPath, time)) pdfPath.clear();
        }
        if (textPath.empty() && pdfPath.empty()) {
            final[i] = docstatus::Done; // everything is up to date
            continue;
        }
        jobs.push_back(CDocSub::Conversion{path, textPath, pdfPath});
        plans.push_back(Plan{i, time, hasTime});
    }

    CDocSub word;
    word.ConvertWordDocuments(jobs);
    // Done is read back from the same jobs that were passed in, as the call reports its result for
    // each document there.
    for (size_t k = 0; k < jobs.size(); ++k) {
        const Plan& plan = plans[k];
        if (!jobs[k].Done) {
            // Documents the user stopped before they were converted wait still.
            final[plan.Row] = word.Cancelled() ? docstatus::Waiting : docstatus::Failed;
            NotMade += !jobs[k].TextPath.empty() + !jobs[k].PdfPath.empty();
            continue;
        }
        final[plan.Row] = docstatus::Done;
        if (!plan.HasTime) continue;
        // The document's time stamp marks each output as up to date for the next run.
        for (const std::string* out : {&jobs[k].TextPath, &jobs[k].PdfPath}) {
            if (out->empty()) continue;
            std::error_code ec;
            // Setting the time also tests that the output exists: it fails for a missing file,
            // which is then counted as not made.
            fs::last_write_time(fs::path(*out), plan.Time, ec);
            if (ec) { // a text file that could not be made
                ++NotMade;
                continue;
            }
            ++Count;
        }
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        status(i, final[i]);
        ui.SetProgressPos(static_cast<int>(i + 1));
    }
    ui.SetProgressPos(0);
    return 1;
}

} // namespace dv
