// Single-file web pages built by the tests: a workbook of several sheets as a spreadsheet
// saves it as one web page (a frameset page, a page per sheet and a tab strip).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace dv::test {

// `bytes` in quoted-printable, lines cut at 76 characters by soft line breaks.
inline std::string QuotedPrintable(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t line = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\r\n";
            line = 0;
            continue;
        }
        if (c == '\r') continue;
        if (line > 72) {
            out += "=\r\n";
            line = 0;
        }
        if (c >= 0x80 || c == '=') {
            out += {'=', hex[c >> 4], hex[c & 15]};
            line += 3;
        } else {
            out += static_cast<char>(c);
            ++line;
        }
    }
    return out;
}

struct PageSheet {
    std::string Name; // as written in the frameset's list and the tab strip (HTML)
    std::string Body; // the sheet page's body
};

// A workbook of `sheets` saved as a single-file web page as a spreadsheet saves one:
// the frameset page first (a frame showing the sheet `shown`, one the tab strip; the
// sheets listed in a conditional comment of its head where `listed`), then each sheet's
// page, the tab strip (its links where `strip`) and the file list, under locations in
// "file:///C:/6A1B2C3D/" that the pages name relatively. Every page is quoted-printable
// UTF-8 but for the sheets in `sjis` (their body already in CP932).
inline std::string FramesetBook(const std::vector<PageSheet>& sheets, bool listed = true, bool strip = true,
                                size_t shown = 0, const std::vector<size_t>& sjis = {}) {
    const std::string boundary = "----=_NextPart_01DA4F2B.6A1B2C3D";
    const std::string root = "file:///C:/6A1B2C3D/";
    auto sheetFile = [](size_t k) {
        std::string n = std::to_string(k + 1);
        return "sheet" + std::string(3 - n.size(), '0') + n + ".htm";
    };
    auto part = [&](const std::string& location, const std::string& type, const std::string& body) {
        return "\r\n--" + boundary + "\r\nContent-Location: " + root + location +
               "\r\nContent-Transfer-Encoding: quoted-printable\r\nContent-Type: " + type + "\r\n\r\n" +
               QuotedPrintable(body) + "\r\n";
    };
    std::string frameset = "<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\n"
                           "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
                           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
                           "xmlns=\"http://www.w3.org/TR/REC-html40\">\n\n<head>\n"
                           "<meta name=\"Excel Workbook Frameset\">\n"
                           "<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\n"
                           "<meta name=ProgId content=Excel.Sheet>\n"
                           "<link rel=File-List href=\"book.files/filelist.xml\">\n\n"
                           "<![if !supportTabStrip]>\n";
    for (size_t k = 0; k < sheets.size(); ++k)
        frameset += "<link id=\"shLink\" href=\"book.files/" + sheetFile(k) + "\">\n";
    frameset += "\n<link id=\"shLink\">\n\n<script language=\"JavaScript\">\n<!--\n var c_lTabs=" +
                std::to_string(sheets.size()) + ";\n//-->\n</script>\n<![endif]>\n";
    if (listed) {
        frameset += "<!--[if gte mso 9]><xml>\n <x:ExcelWorkbook>\n  <x:ExcelWorksheets>\n";
        for (size_t k = 0; k < sheets.size(); ++k)
            frameset += "   <x:ExcelWorksheet>\n    <x:Name>" + sheets[k].Name +
                        "</x:Name>\n    <x:WorksheetSource HRef=\"book.files/" + sheetFile(k) +
                        "\"/>\n   </x:ExcelWorksheet>\n";
        frameset += "  </x:ExcelWorksheets>\n  <x:Stylesheet HRef=\"book.files/stylesheet.css\"/>\n"
                    "  <x:ActiveSheet>" +
                    std::to_string(shown) + "</x:ActiveSheet>\n </x:ExcelWorkbook>\n</xml><![endif]-->\n";
    }
    frameset +=
        "</head>\n\n<frameset rows=\"*,39\" border=0 width=0 frameborder=no framespacing=0>\n"
        " <frame src=\"book.files/" +
        sheetFile(shown) +
        "\" name=\"frSheet\">\n"
        " <frame src=\"book.files/tabstrip.htm\" name=\"frTabs\" marginwidth=0 marginheight=0>\n"
        " <noframes>\n  <body>\n   <p>This page uses frames, but your browser doesn't support them.</p>\n"
        "  </body>\n </noframes>\n</frameset>\n</html>\n";
    std::string message =
        "MIME-Version: 1.0\r\nX-Document-Type: Workbook\r\nContent-Type: multipart/related; "
        "boundary=\"" +
        boundary +
        "\"\r\n\r\nThis document is a Single File Web Page, also known as a Web Archive "
        "file.\r\n";
    message += part("book.htm", "text/html; charset=\"utf-8\"", frameset);
    for (size_t k = 0; k < sheets.size(); ++k) {
        const bool cp932 = std::find(sjis.begin(), sjis.end(), k) != sjis.end();
        message +=
            part("book.files/" + sheetFile(k),
                 cp932 ? "text/html; charset=\"shift_jis\"" : "text/html; charset=\"utf-8\"",
                 "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n<head>\n"
                 "<meta name=ProgId content=Excel.Sheet>\n"
                 "<link id=Main-File rel=Main-File href=\"../book.htm\">\n"
                 "<link rel=File-List href=filelist.xml>\n"
                 "<link rel=Stylesheet href=stylesheet.css>\n</head>\n\n<body link=blue vlink=purple>\n\n" +
                     sheets[k].Body + "\n\n</body>\n\n</html>\n");
    }
    message +=
        part("book.files/stylesheet.css", "text/css; charset=\"utf-8\"", "tr\n\t{mso-height-source:auto;}\n");
    std::string tabs =
        "<html>\n<head>\n<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\n"
        "<link id=Main-File rel=Main-File href=\"../book.htm\">\n</head>\n"
        "<body topmargin=0 leftmargin=0 bgcolor=\"#808080\">\n<table border=0 cellspacing=1>\n <tr>\n";
    for (size_t k = 0; k < sheets.size(); ++k)
        tabs += strip ? " <td bgcolor=\"#FFFFFF\" nowrap><b><small><small>&nbsp;<a href=\"" + sheetFile(k) +
                            "\" target=\"frSheet\"><font face=\"Arial\" color=\"#000000\">" + sheets[k].Name +
                            "</font></a>&nbsp;</small></small></b></td>\n"
                      : " <td>" + sheets[k].Name + "</td>\n";
    tabs += "\n </tr>\n</table>\n</body>\n</html>\n";
    message += part("book.files/tabstrip.htm", "text/html; charset=\"utf-8\"", tabs);
    std::string files =
        "<xml xmlns:o=\"urn:schemas-microsoft-com:office:office\">\n <o:MainFile HRef=\"../book.htm\"/>\n"
        " <o:File HRef=\"stylesheet.css\"/>\n <o:File HRef=\"tabstrip.htm\"/>\n";
    for (size_t k = 0; k < sheets.size(); ++k) files += " <o:File HRef=\"" + sheetFile(k) + "\"/>\n";
    files += " <o:File HRef=\"filelist.xml\"/>\n</xml>";
    message += part("book.files/filelist.xml", "text/xml; charset=\"utf-8\"", files);
    return message + "\r\n--" + boundary + "--\r\n";
}

} // namespace dv::test
