// The main window answers the display server while long commands run on its thread: a
// window manager's ping (_NET_WM_PING), sent every few milliseconds from a connection of
// its own, is answered within 0.25 s, through the open, a sort,
// an undo, a duplicate delete and a save of 400,000 records of Japanese words.
//
// How long a ping waits is counted from its delivery until the window's thread reads it,
// less that thread's and the display server's waits for a processor (see PingProbe).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessingFixtures.h"
#include "app/MainFrame.h"
#include "app/ShellDocument.h"
#include "platform/BackgroundWork.h"
#include "platform/Cp932.h"
#include "platform/WxUi.h"
#include "platform/XWindows.h"
#include "support/GuiFixtures.h"
#include "view/ShoriDlgFrame.h"

#ifdef __WXGTK__
#include <gdk/gdk.h>
#endif

// Last: the window system's headers define names that the program's headers use.
#include <X11/Xlib.h>

namespace dv::test {
namespace {

int64_t Nanos(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A window manager's message of the protocol `protocol` (WM_PROTOCOLS) to `window`.
XEvent ProtocolMessage(Display* display, unsigned long window, Atom protocol, long stamp) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(protocol);
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(window);
    return e;
}

// A thread's time so far (ns) on a processor and waiting for one, as the kernel counts it
// (its /proc schedstat file).
struct ThreadTimes {
    int64_t Ran = 0, Waited = 0;
    explicit ThreadTimes(const std::string& schedstat) {
        std::ifstream in(schedstat);
        in >> Ran >> Waited;
    }
    ThreadTimes() = default;
};

// The time (ns) every thread of process `tasks` (/proc/PID/task) has waited for a processor.
int64_t WaitedForProcessor(const std::string& tasks) {
    int64_t sum = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
        sum += ThreadTimes((task.path() / "schedstat").string()).Waited;
    return sum;
}

// Pings a window from a thread and connection of its own, one at a time: a ping, its
// answer, 5 ms, the next. A ping waits from its sending until the window's thread reads
// it (seen by a filter of the display's events on that thread). Of that wait the window
// answers for the time its thread ran, and for the time it was held otherwise (a disk,
// another thread, a reply of the display server) beyond the display server's own waits
// for a processor meanwhile; not for its waits for a processor, nor for the server's
// handing the ping on (until a round trip after the sending, less the probe's own wait
// for a processor to take its reply). A loaded machine then does not count, the thread's
// work and its own waits do. The time from sending to answer on the clock is told beside.
class PingProbe {
public:
    explicit PingProbe(unsigned long window) : window_(window) {
        windowThread_ = "/proc/self/task/" + std::to_string(gettid()) + "/schedstat";
#ifdef __WXGTK__
        gdk_window_add_filter(nullptr, &PingProbe::Filter, this);
#endif
        thread_ = std::thread([this] { Send(); });
    }
    ~PingProbe() {
        stop_ = true;
        thread_.join();
#ifdef __WXGTK__
        gdk_window_remove_filter(nullptr, &PingProbe::Filter, this);
#endif
    }
    PingProbe(const PingProbe&) = delete;
    PingProbe& operator=(const PingProbe&) = delete;

    struct Worst {
        double WorkMs = 0; // the longest wait of a ping the window answers for
        double WallMs = 0; // the longest from sending to answer on the clock
        size_t Pings = 0;
    };
    // From now on, the ping still unanswered included (the next waits for its answer).
    void Begin() {
        std::lock_guard<std::mutex> lock(mutex_);
        from_ = next_;
        if (from_ > 0 && !pings_[from_ - 1].IsAnswered) --from_;
    }
    // The longest waits of the pings sent since Begin, once every one of them has been
    // answered (the window takes its events meanwhile); false when some never are.
    bool End(Worst& worst) {
        uint32_t until = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            until = next_;
        }
        const bool all = WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            for (uint32_t s = from_; s < until; ++s)
                if (!pings_[s].IsAnswered) return false;
            return true;
        });
        std::lock_guard<std::mutex> lock(mutex_);
        worst = {};
        for (uint32_t s = from_; s < until; ++s) {
            const Ping& p = pings_[s];
            if (!p.IsAnswered) continue;
            // Read by the window's thread (else, without the filter, answered).
            const Moment& read = p.Read.Wall ? p.Read : p.Answered;
            const int64_t wall = read.Wall - p.Sent.Wall;
            const int64_t ran = read.Window.Ran - p.Sent.Window.Ran;
            const int64_t held = wall - ran - (read.Window.Waited - p.Sent.Window.Waited);
            const int64_t serverWaited = read.ServerWaited - p.Sent.ServerWaited;
            const int64_t handedOn =
                std::max<int64_t>(0, p.DeliveredWall - p.Sent.Wall - p.DeliveryProbeWaited);
            const int64_t work = ran + std::max<int64_t>(0, held - serverWaited) - handedOn;
            worst.WorkMs = std::max(worst.WorkMs, work / 1e6);
            worst.WallMs = std::max(worst.WallMs, (p.Answered.Wall - p.Sent.Wall) / 1e6);
            ++worst.Pings;
        }
        return all;
    }

private:
    struct Moment {
        int64_t Wall = 0;
        ThreadTimes Window;
        int64_t ServerWaited = 0;
    };
    struct Ping {
        Moment Sent, Read, Answered;
        int64_t DeliveredWall = 0, DeliveryProbeWaited = 0;
        bool IsAnswered = false;
    };

    Moment Now() const {
        Moment m;
        m.Wall = Nanos(CLOCK_MONOTONIC);
        m.Window = ThreadTimes(windowThread_);
        if (!serverTasks_.empty()) m.ServerWaited = WaitedForProcessor(serverTasks_);
        return m;
    }

#ifdef __WXGTK__
    // On the window's thread, as it reads the display's events.
    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer self) {
        auto& probe = *static_cast<PingProbe*>(self);
        const XEvent& e = *static_cast<XEvent*>(native);
        if (e.type == ClientMessage && probe.ping_ != 0 &&
            static_cast<Atom>(e.xclient.data.l[0]) == probe.ping_ &&
            static_cast<unsigned long>(e.xclient.window) == probe.window_) {
            const Moment now = probe.Now();
            std::lock_guard<std::mutex> lock(probe.mutex_);
            const auto it = probe.pings_.find(static_cast<uint32_t>(e.xclient.data.l[1]));
            if (it != probe.pings_.end() && !it->second.Read.Wall) it->second.Read = now;
        }
        return GDK_FILTER_CONTINUE;
    }
#endif

    void Send() {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        const std::string probeThread = "/proc/self/task/" + std::to_string(gettid()) + "/schedstat";
        // The display server is the process at the other end of the connection.
        ucred server{};
        socklen_t length = sizeof server;
        if (getsockopt(ConnectionNumber(display), SOL_SOCKET, SO_PEERCRED, &server, &length) == 0 &&
            server.pid > 0)
            serverTasks_ = "/proc/" + std::to_string(server.pid) + "/task";
        const Window root = DefaultRootWindow(display);
        ping_ = XInternAtom(display, "_NET_WM_PING", False);
        // The window answers to the root window, as to a window manager.
        XSelectInput(display, root, SubstructureNotifyMask);
        while (!stop_) {
            XEvent e = ProtocolMessage(display, window_, ping_, 0);
            uint32_t stamp = 0;
            {
                const Moment now = Now();
                std::lock_guard<std::mutex> lock(mutex_);
                stamp = next_++;
                e.xclient.data.l[1] = stamp;
                pings_[stamp].Sent = now;
            }
            const int64_t probeWaited = ThreadTimes(probeThread).Waited;
            XSendEvent(display, window_, False, NoEventMask, &e);
            XSync(display, False); // the server has handled the sending
            {
                const int64_t wall = Nanos(CLOCK_MONOTONIC),
                              waited = ThreadTimes(probeThread).Waited - probeWaited;
                std::lock_guard<std::mutex> lock(mutex_);
                pings_[stamp].DeliveredWall = wall;
                pings_[stamp].DeliveryProbeWaited = waited;
            }
            for (bool answered = false; !answered && !stop_;) {
                if (!XPending(display)) {
                    pollfd in{ConnectionNumber(display), POLLIN, 0};
                    poll(&in, 1, 20);
                    continue;
                }
                XNextEvent(display, &e);
                if (e.type != ClientMessage || static_cast<Atom>(e.xclient.data.l[0]) != ping_ ||
                    static_cast<unsigned long>(e.xclient.data.l[2]) != window_ ||
                    static_cast<uint32_t>(e.xclient.data.l[1]) != stamp)
                    continue;
                const Moment now = Now();
                std::lock_guard<std::mutex> lock(mutex_);
                pings_[stamp].Answered = now;
                pings_[stamp].IsAnswered = answered = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(display);
    }

    const unsigned long window_;
    std::string windowThread_, serverTasks_;
    std::atomic<Atom> ping_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<uint32_t, Ping> pings_;
    uint32_t next_ = 0, from_ = 0;
    std::thread thread_;
};

// Words as a morphological dictionary lists them: surface, two context ids, a cost,
// the part of speech and its details, the base form, reading and pronunciation; about
// one surface in eight comes twice (another part of speech).
std::string DictionaryWords(int records) {
    const std::vector<std::string> kanji = [] {
        std::vector<std::string> out;
        for (const char8_t* k :
             {u8"日", u8"本", u8"語", u8"学", u8"生", u8"東", u8"京", u8"都", u8"大", u8"阪", u8"山", u8"川",
              u8"田", u8"中", u8"村", u8"町", u8"花", u8"木", u8"森", u8"海", u8"空", u8"雨", u8"雪", u8"風",
              u8"話", u8"読", u8"書", u8"見", u8"聞", u8"食", u8"飲", u8"行", u8"来", u8"帰", u8"思", u8"言"})
            out.push_back(Sjis(k));
        return out;
    }();
    const std::vector<std::string> kana = [] {
        std::vector<std::string> out;
        for (const char8_t* k :
             {u8"ア", u8"イ", u8"ウ", u8"エ", u8"オ", u8"カ", u8"キ", u8"ク", u8"ケ", u8"コ",
              u8"サ", u8"シ", u8"ス", u8"セ", u8"ソ", u8"タ", u8"チ", u8"ツ", u8"テ", u8"ト",
              u8"ナ", u8"ニ", u8"マ", u8"ミ", u8"ヤ", u8"ユ", u8"ラ", u8"リ", u8"ン", u8"ー"})
            out.push_back(Sjis(k));
        return out;
    }();
    const std::vector<std::string> kinds = {
        Sjis(u8"名詞,一般,*,*,*,*"), Sjis(u8"名詞,固有名詞,地域,一般,*,*"),
        Sjis(u8"動詞,自立,*,*,五段・カ行イ音便,基本形"), Sjis(u8"形容詞,自立,*,*,形容詞・アウオ段,基本形"),
        Sjis(u8"副詞,一般,*,*,*,*")};
    uint64_t s = 0x2545F4914F6CDD1Dull;
    const auto next = [&s](uint32_t below) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>((s >> 11) % below);
    };
    std::string out, surface, reading;
    out.reserve(static_cast<size_t>(records) * 80);
    for (int r = 0; r < records; ++r) {
        if (r == 0 || next(8) != 0) {
            surface.clear();
            reading.clear();
            for (uint32_t i = 0, n = 1 + next(4); i < n; ++i) surface += kanji[next(uint32_t(kanji.size()))];
            for (uint32_t i = 0, n = 2 + next(6); i < n; ++i) reading += kana[next(uint32_t(kana.size()))];
        }
        const std::string id = std::to_string(1 + next(1300));
        out += surface + ',' + id + ',' + id + ',' + std::to_string(next(12000)) + ',' +
               kinds[next(uint32_t(kinds.size()))] + ',' + surface + ',' + reading + ',' + reading + "\r\n";
    }
    return out;
}

struct Answering : ProcessingWindow {
    Answering() : ProcessingWindow("answering", 0) {}
};

// Runs processing `number` through its dialog as the user does: the dialog is given
// what its start needs and its start is clicked.
void RunThroughDialog(CMainFrame* frame, FakeUi& ui, const std::string& folder, int number) {
    const StartFiles files(folder, number, ui);
    bool started = false;
    OnEachDialog step(frame, [&](CShoriDlgFrame& dlg) {
        GiveStartNeeds(number, dlg, files, true);
        wxWindow* start = dlg.FindWindow(wxID_OK);
        ASSERT_TRUE(start && start->IsEnabled());
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(start);
        started = true;
        start->GetEventHandler()->ProcessEvent(click);
    });
    step.Start(20);
    frame->RunProcessing(number);
    step.Stop();
    EXPECT_TRUE(started) << "processing " << number << " was not started";
    EXPECT_TRUE(step.OtherWindows.empty()) << step.OtherWindows.front();
}

TEST_F(Answering, TheMainWindowAnswersWithinAQuarterSecondThroughLongCommands) {
    const int records = 400000;
    const std::string path = folder.Path + "/words.csv";
    std::ofstream(path, std::ios::binary) << DictionaryWords(records);
    ui.UnqueuedAnswer = mb::IdYes; // the sort's confirmation
    PingProbe probe(xwin::WindowOf(frame->GetHandle()));
    ShellDocument& doc = *frame->Document();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"the open", [&] { ASSERT_TRUE(doc.OpenWorkingFile(frame, path)); }},
        {"the sort", [&] { RunThroughDialog(frame, ui, folder.Path, 5); }},
        {"the undo", [&] { doc.UndoRedo(frame, true); }},
        {"the duplicate delete",
         [&] {
             // The surface (the first field) is the key.
             view->Store.FieldMarks.fill(0);
             view->Store.FieldMarks[0] = 1;
             view->Store.CurrentField = 0;
             RunThroughDialog(frame, ui, folder.Path, 6);
         }},
        {"the save", [&] { ASSERT_TRUE(doc.SaveDataTo(frame, folder.Path + "/saved.csv", false)); }},
    };
    for (const auto& [name, run] : commands) {
        const int64_t before = view->Store.RecordCount;
        const std::string working = view->Store.WorkingPath;
        probe.Begin();
        run();
        PingProbe::Worst worst;
        EXPECT_TRUE(probe.End(worst)) << name << ": a ping was never answered";
        std::printf(
            "%s: %zu pings, the longest wait %.0f ms besides waits for a processor (%.0f ms on the clock)\n",
            name, worst.Pings, worst.WorkMs, worst.WallMs);
        EXPECT_LT(worst.WorkMs, 250) << name << " left the window without answering for " << worst.WorkMs
                                     << " ms besides its waits for a processor";
        // The command did its work.
        EXPECT_TRUE(view->Store.IsLoaded()) << name;
        if (std::string(name) != "the save") {
            EXPECT_TRUE(view->Store.WorkingPath != working || view->Store.RecordCount != before) << name;
        }
    }
    EXPECT_EQ(view->Store.RecordCount < records, true) << "the duplicate delete deleted nothing";
}

// Work of the program's own on another thread (RunWhileWaiting): the window answers from
// the wait's start, before its waiting window shows, to its end.
TEST_F(Answering, TheMainWindowAnswersWhileItWaitsForWorkOnAnotherThread) {
    WxUi wx;
    PingProbe probe(xwin::WindowOf(frame->GetHandle()));
    probe.Begin();
    EXPECT_TRUE(RunWhileWaiting(
        wx, frame,
        [](const std::atomic<bool>& stop) {
            for (int i = 0; i < 100 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        [] { return std::string("待っています"); }));
    PingProbe::Worst worst;
    EXPECT_TRUE(probe.End(worst)) << "a ping was never answered";
    std::printf("the wait: %zu pings, the longest wait %.0f ms besides waits for a processor (%.0f ms on the "
                "clock)\n",
                worst.Pings, worst.WorkMs, worst.WallMs);
    EXPECT_LT(worst.WorkMs, 250) << "the wait left the window without answering for " << worst.WorkMs
                                 << " ms";
}

// The window manager's close (WM_DELETE_WINDOW) sent to `window` from a connection of its own.
void SendClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent e = ProtocolMessage(display, window, XInternAtom(display, "WM_DELETE_WINDOW", False), CurrentTime);
    XSendEvent(display, window, False, NoEventMask, &e);
    XCloseDisplay(display);
}

// What the user does while a sort runs waits for its end: a close of the main window
// asked for at the sort's first step reaches the window once, after the sort has put
// its output in place, every record of it.
TEST_F(Answering, ACloseAskedForDuringASortReachesTheWindowAfterIt) {
    const int records = 400000;
    const std::string path = folder.Path + "/words.csv";
    std::ofstream(path, std::ios::binary) << DictionaryWords(records);
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    ui.UnqueuedAnswer = mb::IdYes; // the sort's confirmation
    int closes = 0, closesDuringTheRun = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++closes;
        if (view->Store.OutputFile) ++closesDuringTheRun;
        e.Veto();
    });
    bool sent = false;
    ui.OnProgressPos = [&](int) {
        if (sent || !view->Store.OutputFile) return;
        sent = true;
        SendClose(xwin::WindowOf(frame->GetHandle()));
    };
    const std::string before = view->Store.WorkingPath;
    RunThroughDialog(frame, ui, folder.Path, 5);
    ui.OnProgressPos = nullptr;
    ASSERT_TRUE(sent);
    // The sort's output is the data, every record of it.
    EXPECT_NE(view->Store.WorkingPath, before);
    EXPECT_EQ(view->Store.RecordCount, records);
    EXPECT_TRUE(WaitUntil([&] { return closes > 0; })) << "the close asked for during the sort was lost";
    Pump();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closesDuringTheRun, 0) << "the close reached the window while the sort ran";
}

} // namespace
} // namespace dv::test
