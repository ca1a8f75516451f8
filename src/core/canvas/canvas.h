#pragma once
// The schematic canvas model: objects, connections, children, joined objects,
// knobs and repaint requests. Geometry only; painting lives in the window layer,
// which subscribes to the repaint requests recorded here.

#include "base/geometry.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct PinRecord;
class Canvas;
class Wire;

enum CanvasOption : std::uint32_t {
    OptionCanDelete = 1u << 0,
    OptionCanDrag = 1u << 1,
    OptionCanSelect = 1u << 2,
    OptionMultiSelect = 1u << 3,
    OptionHideSelection = 1u << 4,
    OptionDeleteOnClick = 1u << 5,
    // An editor's selection: Shift or Ctrl with a click adds or removes one item,
    // a drag on empty canvas selects what the band encloses, a click there
    // clears, Ctrl+A selects everything and the arrow keys move the selection.
    OptionExtendedSelection = 1u << 6,
};

enum ObjectShape : std::uint8_t { ShapeNone = 0, ShapeRectangle = 1 };

enum WireStyle : std::uint8_t {
    WireStraight = 0,
    WireCurved = 1,
    WireElbowHorizontal = 2,
    WireElbowVertical = 3,
};

enum KnobMode : std::uint8_t { KnobNone = 0, KnobSlide = 1, KnobStep = 2 };

class CanvasItem {
public:
    virtual ~CanvasItem() = default;
    Canvas *owner() const { return m_owner; }
    bool visible() const { return m_visible; }
    bool selected() const { return m_selected; }

protected:
    explicit CanvasItem(Canvas *owner) : m_owner(owner) {}
    Canvas *m_owner;
    bool m_visible = true;
    bool m_selected = false;
    friend class Canvas;
};

class CanvasObject final : public CanvasItem {
public:
    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Rect boundsRect() const { return Rect(m_left, m_top, m_width, m_height); }
    std::uint8_t shape() const { return m_shape; }

    // Reposition and resize; a size of 0 or less for a non-empty object is ignored
    // (pins and track ends are created 0 by 0 and stay so).
    void setBounds(int left, int top, int width, int height);
    void setLeft(int left);
    void setTop(int top);
    void setVisible(bool visible);
    void repaintObject();

    // The canvas never reads the pin record, and removing the object leaves it alone.
    PinRecord *record = nullptr;

    // Children: appended unless none, the object itself, or already a descendant.
    bool addChild(CanvasObject *child);
    int childCount() const { return int(m_children.size()); }
    CanvasObject *children(int i) const { return m_children[i]; }
    const std::vector<CanvasObject *> &childList() const { return m_children; }
    bool hasDescendant(const CanvasObject *o) const;

    int joinedObjectCount() const { return int(m_joined.size()); }
    CanvasObject *joinedObjects(int i) const { return m_joined[i]; }
    const std::vector<CanvasObject *> &joinedObjectList() const { return m_joined; }
    int connectionCount() const { return int(m_connections.size()); }
    Wire *connections(int i) const { return m_connections[i]; }

    // Knob fields; a knob is active when KnobKind is set and both references are.
    std::uint8_t knobKind = KnobNone;
    CanvasObject *knobParent = nullptr;
    Wire *knobTrack = nullptr;
    double knobValue = 0.0;
    bool isActiveKnob() const {
        return knobKind != KnobNone && knobParent != nullptr && knobTrack != nullptr;
    }

    // Link points 0..15 on the outline; all at (Left, Top) for a 0 by 0 object.
    Point linkPoint(int n) const;

    // Position in the canvas's object list (the z-order); kept current on removal.
    int index() const { return m_index; }

    // Decoration used only by the welcome banner: a filled, raised rectangle with
    // centred text.
    std::string text;
    std::string fontName;
    int fontSize = 9; // points; a negative value is a character height in pixels
    bool fontBold = false;
    std::uint32_t textColor = 0xFF000000; // ARGB
    std::uint8_t horizontalAlign = 0;     // 0 near, 1 centre, 2 far
    std::uint8_t verticalAlign = 0;
    std::uint32_t backgroundColor = 0xFFFFFFFF; // ARGB
    bool hasBackground = false;
    std::uint8_t bevel = 0; // 0 none, 1 raised
    std::uint8_t framedSides = 0x0F;

private:
    CanvasObject(Canvas *owner, int l, int t, int w, int h, std::uint8_t shape)
        : CanvasItem(owner), m_left(l), m_top(t), m_width(std::uint16_t(w)),
          m_height(std::uint16_t(h)), m_shape(shape) {}
    Rect repaintRect() const;

    int m_left, m_top;
    std::uint16_t m_width, m_height;
    std::uint8_t m_shape;
    int m_index = -1;
    std::vector<CanvasObject *> m_children;
    std::vector<Wire *> m_connections;
    std::vector<CanvasObject *> m_joined;
    friend class Canvas;
    friend class Wire;
};

class Wire final : public CanvasItem {
public:
    CanvasObject *source() const { return m_source; }
    CanvasObject *destination() const { return m_destination; }
    std::uint8_t sourcePoint() const { return m_sourcePoint; }
    std::uint8_t destinationPoint() const { return m_destinationPoint; }
    std::uint8_t style() const { return m_style; }
    bool belowObjects() const { return m_below; }

    void setStyle(std::uint8_t style);
    void setBelowObjects(bool below);
    void setVisible(bool visible);

    // Intermediate (bend) points, canvas coordinates.
    int pointCount() const { return int(m_points.size()); }
    Point points(int i) const { return m_points[i]; }
    const std::vector<Point> &pointList() const { return m_points; }
    void appendBendPoint(Point p);
    void insertBendPoint(int index, Point p);
    void setBendPoint(int index, Point p);
    void removeBendPoint(int index);

    // Source link point, the bend points, the destination link point; an end
    // that is none contributes no point.
    std::vector<Point> drawnPoints() const;
    // The polyline actually stroked (elbow corners inserted); curves are
    // approximated by the window layer from the drawn points.
    std::vector<Point> routedPoints() const;
    Rect boundsRect() const;
    void repaint();

private:
    Wire(Canvas *owner, CanvasObject *s, CanvasObject *d, std::uint8_t sp, std::uint8_t dp)
        : CanvasItem(owner), m_source(s), m_destination(d), m_sourcePoint(sp),
          m_destinationPoint(dp) {}

    CanvasObject *m_source;
    CanvasObject *m_destination;
    std::uint8_t m_sourcePoint, m_destinationPoint;
    std::uint8_t m_style = WireStraight;
    bool m_below = false;
    std::vector<Point> m_points;
    friend class Canvas;
};

// Pins paired with what they seem to touch, a wire or another pin, for rules
// about what looks joined on the canvas.
using SeemingContacts = std::set<std::pair<const CanvasItem *, const CanvasObject *>>;

// Receives the canvas's repaint requests (canvas coordinates); the window's view
// implements it. Without a listener the requests are only recorded.
class RepaintListener {
public:
    virtual ~RepaintListener() = default;
    virtual void canvasRepaintRect(const Rect &canvasRect) = 0;
    virtual void canvasRepaintAll() = 0;
};

class Canvas {
public:
    Canvas();
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    CanvasObject *newObject(int left, int top, int width, int height, std::uint8_t shape);
    Wire *newConnection(CanvasObject *source, CanvasObject *destination, std::uint8_t sourcePoint,
                        std::uint8_t destinationPoint);
    void removeObject(CanvasObject *object);
    void removeConnection(Wire *connection);
    void clear();
    // Restoring an order: moves `objects`, keeping their own order, to stand right
    // before `before` (last when null); moves a connection to list position `index`.
    void moveObjectsBefore(const std::vector<CanvasObject *> &objects, CanvasObject *before);
    void moveConnectionTo(Wire *connection, int index);

    int objectCount() const { return int(m_objects.size()); }
    CanvasObject *objectAt(int i) const { return m_objects[i]; }
    int connectionCount() const { return int(m_connections.size()); }
    Wire *connectionAt(int i) const { return m_connections[i]; }
    int indexOfConnection(const Wire *c) const;
    bool contains(const CanvasObject *o) const;
    bool contains(const Wire *c) const;

    // Selection.
    int selectedObjectCount() const { return int(m_selectedObjects.size()); }
    int selectedConnectionCount() const { return int(m_selectedConnections.size()); }
    CanvasObject *selectedObjects(int i) const { return m_selectedObjects[i]; }
    Wire *selectedConnections(int i) const { return m_selectedConnections[i]; }
    CanvasObject *singleSelectedObject() const;
    Wire *singleSelectedConnection() const;
    void setSelected(CanvasObject *o, bool selected);
    void setSelected(Wire *c, bool selected);
    void clearSelection();

    std::uint32_t options = OptionCanDelete | OptionCanDrag | OptionCanSelect | OptionMultiSelect;
    bool resizeHandles = true;
    std::uint32_t color = 0xFFFFFFFF; // background, ARGB

    // Coordinates: client = canvas * zoom - scroll offset. The zoom is the view's
    // setting, never saved; a client pixel names the canvas unit under its
    // centre, so what is hit is exactly what is drawn there at any zoom.
    Point scrollOffset() const { return m_scroll; }
    void setScrollOffset(Point p) { m_scroll = p; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom) { m_zoom = zoom; }
    Point clientToCanvas(Point p) const;
    Point canvasToClient(Point p) const;
    // The rectangle holding every visible object and connection, from (0, 0).
    Rect diagramExtent() const;

    // Repaints. repaintObject and friends call RequestRepaint; while locked the
    // request only sets the pending flag, and the last unlock repaints everything
    // once.
    void holdRepaints();
    void releaseRepaints();
    int repaintHoldCount() const { return m_lockCount; }
    void requestRepaint(const Rect &canvasRect);
    void requestRepaintAll();
    void setRepaintListener(RepaintListener *l) { m_listener = l; }

    // The requests since the last take: rectangles, or "all" once there were too
    // many to keep or a full repaint was asked for. Bounded, so a canvas nobody
    // paints does not grow.
    struct RepaintLog {
        std::vector<Rect> rects;
        bool all = false;
        int count = 0; // every request, including those merged into "all"
    };
    const RepaintLog &pendingRepaints() const { return m_log; }
    RepaintLog takeRepaints();
    // Every repaint request ever made, locked or not: tells whether anything
    // visible changed between two moments.
    std::uint64_t repaintRequestCount() const { return m_requests; }

    // Bumped whenever objects or connections come or go: lets readers cache what
    // they derive from the topology.
    std::uint64_t topologyGeneration() const { return m_generation; }

private:
    void detach(Wire *c);
    void renumberFrom(int i);

    std::vector<CanvasObject *> m_objects;
    std::vector<Wire *> m_connections;
    std::vector<CanvasObject *> m_selectedObjects;
    std::vector<Wire *> m_selectedConnections;
    Point m_scroll;
    double m_zoom = 1.0;
    int m_lockCount = 0;
    bool m_repaintPending = false;
    RepaintListener *m_listener = nullptr;
    RepaintLog m_log;
    std::uint64_t m_requests = 0;
    std::uint64_t m_generation = 0;
};
