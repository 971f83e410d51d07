// The main window answers the display server while long commands run on its thread: a
// window manager's ping (_NET_WM_PING), sent every few milliseconds from a connection of
// its own, is answered within 0.25 s, through the open, a sort,
// an undo, a duplicate delete and a save of 400,000 records of Japanese words.
//
// How long a ping waits is counted from its delivery until the window's thread reads it,
// less the time that thread waited for a processor meanwhile (see PingProbe).
#include <gtest/gtest.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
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

// The time (ns) a thread (its /proc schedstat file) has waited for a processor so far, as
// the kernel counts it.
int64_t WaitedForProcessor(const std::string& schedstat) {
    std::ifstream in(schedstat);
    int64_t running = 0, waiting = 0;
    in >> running >> waiting;
    return waiting;
}

// Pings a window from a thread and connection of its own, one at a time: a ping, its
// answer, 5 ms, the next. A ping's wait is the time from its delivery to the window's
// connection until the window's thread reads it (seen by a filter of the display's
// events on that thread), less the time that thread waited for a processor meanwhile:
// a loaded machine does not count, the thread's work and its own waits (a disk, another
// thread) do. The delivery is when the display server has handled the ping's sending
// (a round trip after it), less the probe's own wait for a processor to take that reply.
// The time from sending to answer on the clock is told beside it.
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
        double WorkMs = 0; // the longest wait of a ping, less the waits for a processor
        double WallMs = 0; // the longest from sending to answer on the clock
        size_t Pings = 0;
    };
    // From now on.
    void Begin() {
        std::lock_guard<std::mutex> lock(mutex_);
        from_ = next_;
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
                if (!pings_[s].Answered) return false;
            return true;
        });
        std::lock_guard<std::mutex> lock(mutex_);
        worst = {};
        for (uint32_t s = from_; s < until; ++s) {
            const Ping& p = pings_[s];
            if (!p.Answered) continue;
            // Read by the window's thread (else, without the filter, answered).
            const int64_t readWall = p.ReadWall ? p.ReadWall : p.AnsweredWall;
            const int64_t readWaited = p.ReadWall ? p.ReadWaited : p.AnsweredWaited;
            const int64_t delivered = std::max(p.SentWall, p.DeliveredWall - p.DeliveryProbeWaited);
            const int64_t work = readWall - delivered - (readWaited - p.SentWaited);
            worst.WorkMs = std::max(worst.WorkMs, work / 1e6);
            worst.WallMs = std::max(worst.WallMs, (p.AnsweredWall - p.SentWall) / 1e6);
            ++worst.Pings;
        }
        return all;
    }

private:
    struct Ping {
        int64_t SentWall = 0, DeliveredWall = 0, ReadWall = 0, AnsweredWall = 0;
        // The window thread's waits for a processor so far, when sent, read and answered;
        // the probe's while the delivery was confirmed.
        int64_t SentWaited = 0, ReadWaited = 0, AnsweredWaited = 0, DeliveryProbeWaited = 0;
        bool Answered = false;
    };

#ifdef __WXGTK__
    // On the window's thread, as it reads the display's events.
    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer self) {
        auto& probe = *static_cast<PingProbe*>(self);
        const XEvent& e = *static_cast<XEvent*>(native);
        if (e.type == ClientMessage && probe.ping_ != 0 &&
            static_cast<Atom>(e.xclient.data.l[0]) == probe.ping_ &&
            static_cast<unsigned long>(e.xclient.window) == probe.window_) {
            const int64_t wall = Nanos(CLOCK_MONOTONIC), waited = WaitedForProcessor(probe.windowThread_);
            std::lock_guard<std::mutex> lock(probe.mutex_);
            const auto it = probe.pings_.find(static_cast<uint32_t>(e.xclient.data.l[1]));
            if (it != probe.pings_.end() && !it->second.ReadWall) {
                it->second.ReadWall = wall;
                it->second.ReadWaited = waited;
            }
        }
        return GDK_FILTER_CONTINUE;
    }
#endif

    void Send() {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        const std::string probeThread = "/proc/self/task/" + std::to_string(gettid()) + "/schedstat";
        const Window root = DefaultRootWindow(display);
        ping_ = XInternAtom(display, "_NET_WM_PING", False);
        // The window answers to the root window, as to a window manager.
        XSelectInput(display, root, SubstructureNotifyMask);
        while (!stop_) {
            XEvent e = ProtocolMessage(display, window_, ping_, 0);
            uint32_t stamp = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stamp = next_++;
                e.xclient.data.l[1] = stamp;
                Ping& p = pings_[stamp];
                p.SentWall = Nanos(CLOCK_MONOTONIC);
                p.SentWaited = WaitedForProcessor(windowThread_);
            }
            const int64_t probeWaited = WaitedForProcessor(probeThread);
            XSendEvent(display, window_, False, NoEventMask, &e);
            XSync(display, False); // the server has handled the sending
            {
                const int64_t wall = Nanos(CLOCK_MONOTONIC);
                std::lock_guard<std::mutex> lock(mutex_);
                Ping& p = pings_[stamp];
                p.DeliveredWall = wall;
                p.DeliveryProbeWaited = WaitedForProcessor(probeThread) - probeWaited;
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
                const int64_t wall = Nanos(CLOCK_MONOTONIC), waited = WaitedForProcessor(windowThread_);
                std::lock_guard<std::mutex> lock(mutex_);
                Ping& p = pings_[stamp];
                p.Answered = answered = true;
                p.AnsweredWall = wall;
                p.AnsweredWaited = waited;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XCloseDisplay(display);
    }

    const unsigned long window_;
    std::string windowThread_;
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
