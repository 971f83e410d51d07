#include "platform/DesktopOpen.h"

#ifndef _WIN32

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include <gio/gio.h>

namespace dv {

namespace {

template <typename T> struct GUnref {
    void operator()(T* p) const { g_object_unref(p); }
};
template <typename T> using GPtr = std::unique_ptr<T, GUnref<T>>;

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

} // namespace

std::string LaunchDefaultApplication(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::generic_category().message(errno);
    const bool folder = S_ISDIR(st.st_mode);

    GPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GError* raw = nullptr;
    GPtr<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, &raw));
    std::unique_ptr<GError, GErrorFree> error(raw);
    if (!app) {
        if (folder) return "フォルダーを開くアプリケーションが登録されていません";
        std::string kind;
        GPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
        if (info && g_file_info_get_content_type(info.get()) != nullptr)
            kind = g_file_info_get_content_type(info.get());
        return kind.empty() ? std::string("このファイルを開くアプリケーションが登録されていません")
                            : "この種類のファイル（" + kind + "）を開くアプリケーションが登録されていません";
    }

    // The application is started and left to run: the launch returns once it has begun.
    // A registered application whose program is not there counts as none above.
    GList files{file.get(), nullptr, nullptr};
    raw = nullptr;
    if (g_app_info_launch(app.get(), &files, nullptr, &raw)) return {};
    error.reset(raw);
    const char* name = g_app_info_get_name(app.get());
    return "アプリケーション「" + std::string(name ? name : "") + "」を起動できませんでした";
}

} // namespace dv

#endif
