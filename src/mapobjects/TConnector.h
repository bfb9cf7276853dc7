#pragma once
// The connector cable: the map object that stands for one data connection, from a sending channel (its
// input end) of one object to a receiving channel (its output end) of another. Like every map object it
// belongs to the project's object list; the two channels only refer to it. It passes values from its
// sender to its receiver and requests upstream, and it is saved with the ids of its two channels so that
// the connection comes back when the project is read (ResolveLinks).
//
// The cable runs right-angled: down from the sending object, horizontally at least 15 pixels below the
// lower end, and up to the receiving object (Route). The horizontal run never moves up by itself.
//
// The session's project state keeps the list of every live connector and the connector counter.
#include "mapobjects/TMoveableMapObject.h"

#include <array>
#include <string>

class TDataChannel;

class TConnector : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 23;
    static constexpr int8_t ConnectorLayer = 15;
    static constexpr int32_t CableVertexCount = 6;
    static constexpr int SegmentCount = CableVertexCount - 1;
    // DragSegment when the pointer was on no segment.
    static constexpr int32_t NoSegment = 5;
    inline static const std::string TypeName = "Data Connector";

    // A new cable from the sender to the receiver (either may be null); it attaches itself to both.
    TConnector(TProject* project, TDataChannel* sender, TDataChannel* receiver);
    // Cables are never copied (their copy flag stays false); a copy joins no channels.
    TConnector(const TConnector& source);
    // Read from a file: no channels until ResolveLinks finds them by their ids.
    TConnector(TProject* project, TLegacyStream& legacy);
    TConnector(TProject* project, TProjectStream& stream);
    ~TConnector() override;

    // ---- The cable's own operations ----
    // The receiving channel's WriteValue; false without a receiver.
    bool TransmitThroughConnector(const std::string& text);
    // The sending channel's ReadValue; false without a sender.
    bool RequestFromSender(TMapObject* requester);
    // Invalidates the receiving channel, when there is one.
    void InvalidateReceiver();
    bool JoinsObject(const TMapObject* object) const;
    bool JoinsKind(uint8_t kind) const;
    bool JoinsChannel(const TDataChannel* channel) const;
    // Recomputes the cable's course from the positions of the two objects.
    void Route();
    void UpdateSegmentRects();
    // Where the cable runs, and the rectangles that follow from it.
    struct TCourse
    {
        TPoint Position;
        TDoublePoint ExactPosition;
        std::array<TPoint, CableVertexCount> Vertices{};
        std::array<TRect, SegmentCount> SegmentRects{};
        std::array<TRect, 2> HandleRects{};
        friend bool operator==(const TCourse&, const TCourse&) = default;
    };
    TCourse Course() const;
    // The cable runs as it once ran (TCableRoutes), and is drawn again.
    void SetCourse(const TCourse& course);
    // The positions of the two objects the cable joins, where its course begins and ends; false while an
    // end joins nothing.
    bool EndPositions(TPoint& first, TPoint& last) const;
    TDataChannel* GetSender() const { return Sender; }
    TDataChannel* GetReceiver() const { return Receiver; }

    // ---- Overrides ----
    void BuildPopupMenu() override;
    void ShowPropertiesDialog(bool flag) override;
    bool IsVisibleInCurrentMode() const override;
    bool HitTest(int x, int y) const override;
    std::string GetListName() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    // Joins the cable read from a record to its two channels found by the caller (a logger's column
    // taken off its bus waits for its source to come back).
    void AttachTo(TDataChannel* sender, TDataChannel* receiver);
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TConnector>();
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;
    bool IntersectsRect(const TRect& rect) const override;

    // ---- Drawing and dragging ----
    void CanvasMouseDown(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    // The cable (grey, with an aqua core from an input or given-or-calculated channel, a lime core from
    // an output) and its end squares; nothing until both channels are known.
    void Draw(QPainter* canvas) override;
    // An inverting line of 5 pixels along the cable on the map; with the flag also DrawFrame.
    void DrawOutline(bool& alsoWindow) override;
    // The cable on the window canvas, scaled by the zoom.
    void DrawFrame(int& left, int& top, int& right, int& bottom) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    // A hidden cable asked to select shows itself and its category first.
    void OnSelectRequest(TMessage& message) override;
    // In the pointer tool: alone, the segment grabbed at the press follows the pointer; with both
    // joined objects selected, the whole cable moves along with them.
    void DragTo(TMessage& message) override;

    TPoint AnchorPosition;
    std::array<TPoint, CableVertexCount> Vertices{};
    std::array<TRect, SegmentCount> SegmentRects{};
    std::array<TRect, 2> HandleRects{};
    int32_t DragSegment = 0;
    int32_t VertexCount = CableVertexCount;
    int32_t SenderId = 0;
    int32_t ReceiverId = 0;
    // What the cable has carried to its receiver since it was made (or read): the sending channel's
    // solved values, its measured or given ones. A mode change that cuts the cable says which.
    bool CarriedSolved = false;
    bool CarriedMeasured = false;
    void NoteCarried(bool solved) { (solved ? CarriedSolved : CarriedMeasured) = true; }

private:
    // Only a channel that is going away and could not have the cable deleted makes it forget that end;
    // the cable then joins nothing there.
    friend class TDataChannel;
    void ForgetChannel(const TDataChannel* channel);
    void SetIdentity();
    void EnterList();
    TDataChannel* Sender = nullptr;
    TDataChannel* Receiver = nullptr;
};

// The factory with its checks: refuses (with a message) a cable from a channel to itself or with a
// missing end, and (silently) a second cable between the same two channels.
TConnector* CreateConnector(TProject* project, TDataChannel* sender, TDataChannel* receiver);
// Asks the project window to delete the cable at once; a cable not in the connector list is left alone.
void DeleteConnector(TConnector* connector);
void ClearConnectorList();
// Whether the object is one of the live cables of the connector list.
bool IsListedConnector(const TMapObject* object);
// The live cables, in creation order.
const std::vector<TMapObject*>& ConnectorList();

// The plain messages of the data bus and its cables.
inline const std::string SelfConnectionText = "Error: attempt to connect object to itself is not allowed.";
inline const std::string MissingInputText = "Error: invalid connector requested (missing Input).";
inline const std::string MissingOutputText = "Error: invalid connector requested (missing Output).";
inline const std::string ChannelSelfConnectionText = "Internal error: attempt to connect channel to itself.";
inline const std::string NotConnectedText = "This cable is not properly connected; please delete";

template <> TChangeInterest HeardChangesOf<TConnector>();
