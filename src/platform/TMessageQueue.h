#pragma once
// The project window's message queue. Objects post and send numbered messages to the
// project as they would to a window; the project keeps them as a queue of typed records. Posted messages wait in the
// queue until the event pump drains it at a safe point; sent messages are direct calls of the project's
// window procedure. The numbers are the window messages' own, as old files and objects know them.
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

class TMapObject;

// Window messages that reach the project and its objects.
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;

// Button and key state bits in the first parameter of mouse messages.
constexpr intptr_t MK_LBUTTON = 0x0001;
constexpr intptr_t MK_RBUTTON = 0x0002;
constexpr intptr_t MK_SHIFT = 0x0004;
constexpr intptr_t MK_CONTROL = 0x0008;

// Virtual keys of key messages.
constexpr intptr_t VK_LEFT = 37;
constexpr intptr_t VK_UP = 38;
constexpr intptr_t VK_RIGHT = 39;
constexpr intptr_t VK_DOWN = 40;

constexpr unsigned WM_USER = 0x0400; // 1024

// The project window's own messages, WM_USER + n.
constexpr unsigned WM_USER_REPAINT = WM_USER + 1; // 1025 redraw the map
constexpr unsigned WM_USER_DELETE_OBJECT = WM_USER + 4; // 1028 deferred deletion of an object
constexpr unsigned WM_USER_ROTATION_ANGLE = WM_USER + 5; // 1029 angle on to the main window
constexpr unsigned WM_USER_RESCALE_FACTOR = WM_USER + 6; // 1030 scale on to the main window
constexpr unsigned WM_USER_TOOL_CHANGED = WM_USER + 11; // 1035 visibility for the tool
constexpr unsigned WM_USER_SELECT_REQUEST = WM_USER + 12; // 1036 select or deselect by layer
constexpr unsigned WM_USER_SELECT_RECT = WM_USER + 13; // 1037 selection rectangle
constexpr unsigned WM_USER_CANVAS_MOUSE_DOWN = WM_USER + 14; // 1038 button pressed on the map
constexpr unsigned WM_USER_CANVAS_MOUSE_UP = WM_USER + 15; // 1039 button released on the map
constexpr unsigned WM_USER_MAP_RESIZED = WM_USER + 16; // 1040 the map was resized
constexpr unsigned WM_USER_17 = WM_USER + 17; // 1041 broadcast unless positions are locked
constexpr unsigned WM_USER_ROTATE_SELECTED = WM_USER + 18; // 1042 rotate the selected objects
constexpr unsigned WM_USER_RESCALE_SELECTED = WM_USER + 19; // 1043 rescale the selected objects
constexpr unsigned WM_USER_SAVE_GEOMETRY = WM_USER + 20; // 1044 selected objects save geometry
constexpr unsigned WM_USER_SET_MAP_COLOR = WM_USER + 22; // 1046 the shared map colour
constexpr unsigned WM_USER_SHOW_LAYER = WM_USER + 23; // 1047 show or hide a layer
constexpr unsigned WM_USER_UNMERGE = WM_USER + 24; // 1048 unmerge the selected shapes
constexpr unsigned WM_USER_26 = WM_USER + 26; // 1050 broadcast
constexpr unsigned WM_USER_27 = WM_USER + 27; // 1051 broadcast
constexpr unsigned WM_USER_ATTACH_PASTED = WM_USER + 28; // 1052 a pasted copy places itself
constexpr unsigned WM_USER_29 = WM_USER + 29; // 1053 broadcast
constexpr unsigned WM_USER_UPDATE_CURSOR = WM_USER + 30; // 1054 hover object changed
constexpr unsigned WM_USER_CHANGE_FINISHED = WM_USER + 31; // 1055 a change has been carried out
constexpr unsigned WM_USER_ZOOM_CHANGED = WM_USER + 32; // 1056 zoom changed
constexpr unsigned WM_USER_UPDATE_MENUS = WM_USER + 38; // 1062 an object entered or left
constexpr unsigned WM_USER_RESET_REQUEST = WM_USER + 39; // 1063 project created or opened
constexpr unsigned WM_USER_REAL_TIME_STEP = WM_USER + 40; // 1064 real-time step or stop
constexpr unsigned WM_USER_DELETE_SELECTED = WM_USER + 41; // 1065 delete the selected objects
// The real-time automation server's Start and Done, carried out once the client's call has returned and
// after the steps it asked for before: 1066 presses Run, 1067 completes the run and rewinds it.
constexpr unsigned WM_USER_REAL_TIME_RUN = WM_USER + 42;
constexpr unsigned WM_USER_REAL_TIME_DONE = WM_USER + 43;
// 1068 tells the person what the objects left outside the map took with them, once the deletions that
// one deselection posted have all been carried out.
constexpr unsigned WM_USER_OFF_MAP_NOTICE = WM_USER + 44;
// The first parameter of WM_USER_DELETE_OBJECT for an object that goes because it was left entirely
// outside the map: the person is told what went.
constexpr intptr_t DELETE_LEFT_OFF_MAP = 1;

// One message record: number, the two parameters and a result. Messages that name an object carry it in
// `Object` (typed) instead of smuggling the pointer through a parameter; `WParam` and `LParam` keep the
// numeric parameters. `Data` points to a value that a sent message passes by reference (an angle, a
// rectangle); it is never used by posted messages, whose senders may be gone when they are handled.
struct TMessage
{
    unsigned Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
    TMapObject* Object = nullptr;
    void* Data = nullptr;
};

// The pointer of a mouse message as two signed 32-bit halves of the second parameter, x low, y high: in
// window pixels from the view, in map pixels once the project window has divided the zoom out. Whole 32-bit coordinates, so that no map size or zoom
// can wrap them. Mouse messages carry MK_ bits in the first parameter.
// Key messages carry the virtual key in the first parameter and the MK_SHIFT and MK_CONTROL bits of the
// modifiers held with the key in the second: the view takes them from the key event.
static_assert(sizeof(intptr_t) >= 8, "a message parameter holds two 32-bit coordinates");
inline int LParamX(intptr_t lParam)
{
    return static_cast<int32_t>(static_cast<uint64_t>(lParam) & 0xFFFFFFFFu);
}
inline int LParamY(intptr_t lParam)
{
    return static_cast<int32_t>(static_cast<uint64_t>(lParam) >> 32);
}
inline intptr_t MakeLParam(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) |
                                 static_cast<uint64_t>(static_cast<uint32_t>(x)));
}

// First-in first-out queue of posted messages. The dispatcher is the project's window procedure.
// Forgetting an object costs no scan of the queue: its waiting messages are marked dead by the sequence
// number at which it was forgotten and skipped when they come up (a new object may later live at the
// same address; its messages are newer and stay live). Counts and Empty see live messages only.
class TMessageQueue
{
public:
    using Dispatcher = std::function<void(TMessage&)>;
    using Listener = std::function<void()>;

    void SetDispatcher(Dispatcher dispatcher) { Dispatch = std::move(dispatcher); }
    // Called after every post, so that an event loop can arrange to drain the queue soon; an empty
    // listener removes it.
    void SetPostListener(Listener listener) { Posted = std::move(listener); }
    void Post(const TMessage& message);
    void Post(unsigned msg, intptr_t wParam = 0, intptr_t lParam = 0, TMapObject* object = nullptr);
    bool Empty() const { return Live == 0; }
    std::size_t Count() const { return Live; }
    // Number of waiting messages with the given number.
    std::size_t Count(unsigned msg) const;
    // Drops every waiting message with the given number (a redraw makes pending repaint requests moot).
    void Remove(unsigned msg);
    // Drops every waiting message that names the object: called from the object's destructor, so that no
    // message ever reaches an object that is gone.
    void Forget(const TMapObject* object);
    // Handles waiting messages in order until the queue is empty, messages posted meanwhile included.
    // Returns the number handled. A handler may drain the queue again (a nested message loop).
    int Drain();
    void Clear();

private:
    struct TQueued
    {
        TMessage Message;
        uint64_t Sequence = 0;
    };
    bool IsDead(const TQueued& queued) const;
    // Takes a live message out of the counts.
    void Release(const TQueued& queued);

    std::deque<TQueued> Pending; // live and dead messages in posting order
    std::unordered_map<const TMapObject*, std::size_t> LiveByObject; // objects with live messages
    std::unordered_map<const TMapObject*, uint64_t> ForgottenAt; // messages posted before this are dead
    std::size_t Live = 0;
    uint64_t NextSequence = 0;
    Dispatcher Dispatch;
    Listener Posted;
};
