// The shared draw list keeps drawables by plane in the order they came,
// cameras mark the background cells under their drawables once each, and
// the engine's fast-drawing objects run in plane order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Camera.h"
#include "display/CameraDrawList.h"
#include "display/DisplayEngine.h"
#include "display/FastDrawingObject.h"
#include "display/SharedDrawList.h"
#include "display/SpriteDrawable.h"
#include "tests/display/DisplayTestSupport.h"

namespace {

// A drawable that records its draws by name and has fixed bounds.
class Probe : public DrawableObject {
public:
    // Name, plane and bounds are all a test chooses. Plane and bounds go straight into the base
    // class's fields, so no gallery or bitmap is needed.
    Probe(std::string name, int plane, IntRect bounds, std::vector<std::string>* log)
        : m_name(std::move(name)), m_log(log) {
        m_plane = plane;
        m_bounds = bounds;
    }
    // A null log makes the probe draw silently, which suits the tests that only look at cells or
    // count updates.
    void Draw() override {
        if (m_log)
            m_log->push_back(m_name);
    }
    void DrawMirrored() override {}
    bool Intersects(const IntRect&) override { return true; }
    // The position is the top left corner of the bounds, written to the caller's point and
    // returned by reference to it.
    IntPoint& GetPosition(IntPoint& out) override { return out = IntPoint(m_bounds.left, m_bounds.top); }
    void SetScreenPosition(int x, int y) override { m_screenPosition = IntPoint(x, y); }
    // Only counts the calls and leaves the bounds alone, so the rectangle given to the constructor
    // holds for the whole test however often a list refreshes it.
    void UpdateBounds() override { ++updates; }
    void MakeCameraShy() { m_cameraShy = true; }

    int updates = 0;

private:
    std::string m_name;
    // Not owned and may be null. The fixture's log is a member, so it outlives the probes that are
    // locals of a test body.
    std::vector<std::string>* m_log;
};

// A camera viewing (x, y) .. (x + width, y + height) over a background with
// no gallery at origin (0, 0).
class TestCamera : public Camera {
public:
    // Position and requested size have to be set before ComputeViewRects, which works the view out
    // from them: (100, 100) with 200 x 100 gives the view (100, 100, 300, 200).
    TestCamera(int x, int y, int width, int height) {
        m_position = IntPoint(x, y);
        m_requestedWidth = width;
        m_requestedHeight = height;
        ComputeViewRects();
    }
};

// The tests reach one process-wide list by two ways: what is added through a camera's list lands
// in the shared list, and what is added to the shared list is drawn by the camera's list. That is
// why it is emptied both before and after each test.
class DrawList : public ::testing::Test {
protected:
    void SetUp() override {
        // A camera's view is no larger than the display, which keeps the
        // size it last had: start it once on an 800 x 600 window, so that
        // what an earlier test did to it does not count.
        {
            // Lives only in this block: its destructor shuts the engine down and destroys the
            // window before the test body runs, and only the display size is wanted from it.
            displaytest::DisplayFixture display;
            ASSERT_TRUE(theDisplayEngine().Start(display.Window(), false));
        }
        theSharedDrawList().Clear();
        // The flag belongs to the shared list and outlives a test. Left set, it would make the
        // first UpdateDirtyCells of the next test skip the bounds refresh.
        theSharedDrawList().SetBoundsUpdated(false);
    }
    void TearDown() override { theSharedDrawList().Clear(); }
    std::vector<std::string> log;
};

// The expected order is b, a, c all three times, each time for another reason: first b is alone in
// plane 1 before a and c in plane 2, then a has joined b in plane 1, and at last all three share
// plane 1 in the order they were added. The log is cleared between draws so that each is judged
// alone.
TEST_F(DrawList, PlanesDrawInOrderAndTheLaterOfAPlaneOnTop) {
    TestCamera camera(0, 0, 800, 600);
    Probe a("a", 2, IntRect(0, 0, 10, 10), &log), b("b", 1, IntRect(0, 0, 10, 10), &log),
        c("c", 2, IntRect(0, 0, 10, 10), &log);
    CameraDrawList& list = camera.GetDrawList();
    for (Probe* p : {&a, &b, &c})
        ASSERT_TRUE(list.AddDrawable(p));
    EXPECT_FALSE(list.AddDrawable(&a)) << "already listed";
    list.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));

    // A plane change is a remove and an add: a goes after every drawable of
    // its new plane.
    log.clear();
    ASSERT_TRUE(list.RemoveDrawable(&a));
    EXPECT_FALSE(list.RemoveDrawable(&a));
    a.SetPlane(1);
    ASSERT_TRUE(list.AddDrawable(&a));
    list.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
    log.clear();
    // Unlike a above, c gets its new plane while it is still listed, so the removal has to look
    // for it under the plane it was filed in, 2, and not under the one it now reports.
    c.SetPlane(1);
    list.RemoveDrawable(&c);
    list.AddDrawable(&c);
    list.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

// Traces MoveToEnd through the planes: {1: a, b; 2: c} becomes {1: b, a; 2: c}, then {1: b; 2: c,
// a} and finally {2: c, a; 7: b}. The caller sets the plane first, and MoveToEnd then files the
// drawable under it.
TEST_F(DrawList, ARelistedDrawableGoesLastInItsNewPlaneAndStaysRemovable) {
    TestCamera camera(0, 0, 800, 600);
    Probe a("a", 1, IntRect(0, 0, 10, 10), &log), b("b", 1, IntRect(0, 0, 10, 10), &log),
        c("c", 2, IntRect(0, 0, 10, 10), &log), stray("stray", 1, IntRect(0, 0, 10, 10), &log);
    SharedDrawList& shared = theSharedDrawList();
    for (Probe* p : {&a, &b, &c})
        ASSERT_TRUE(shared.Add(p));
    // Returns a copy of the log, cleared beforehand, so each result holds one draw only.
    auto drawn = [&] {
        log.clear();
        camera.GetDrawList().Draw();
        return log;
    };
    // Same plane: behind the others of it; a new plane: behind its others;
    // a plane of its own.
    EXPECT_TRUE(shared.MoveToEnd(&a));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b", "a", "c"}));
    a.SetPlane(2);
    EXPECT_TRUE(shared.MoveToEnd(&a));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b", "c", "a"}));
    b.SetPlane(7);
    EXPECT_TRUE(shared.MoveToEnd(&b));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"c", "a", "b"}));
    // A drawable that was never added is refused, and the attempt does not add it either.
    EXPECT_FALSE(shared.MoveToEnd(&stray));
    EXPECT_FALSE(shared.Contains(&stray));
    // The index follows the move: removal takes it out of the new plane.
    EXPECT_TRUE(shared.Remove(&a));
    EXPECT_TRUE(shared.Remove(&b));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"c"}));
    EXPECT_EQ(shared.Size(), 1u);
}

TEST_F(DrawList, ADestroyedDrawableLeavesTheListAndALockedListRefusesChanges) {
    TestCamera camera(0, 0, 800, 600);
    CameraDrawList& list = camera.GetDrawList();
    Probe kept("kept", 1, IntRect(0, 0, 10, 10), &log);
    {
        Probe gone("gone", 1, IntRect(0, 0, 10, 10), &log);
        list.AddDrawable(&gone);
        list.AddDrawable(&kept);
        // Checked inside the block while both probes live; leaving the block destroys one of them,
        // and its destruction alone must bring the size down to 1.
        EXPECT_EQ(theSharedDrawList().Size(), 2u);
    }
    EXPECT_EQ(theSharedDrawList().Size(), 1u);
    list.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));

    // The lock is set on the camera's list and makes it refuse additions and removals alike. The
    // lookup in the shared list afterwards shows that the refused removal really left the drawable
    // in place.
    list.Lock();
    Probe late("late", 1, IntRect(0, 0, 10, 10), &log);
    EXPECT_FALSE(list.AddDrawable(&late));
    EXPECT_FALSE(list.RemoveDrawable(&kept));
    EXPECT_TRUE(theSharedDrawList().Contains(&kept));
}

// The view's right and bottom edges count as inside: a drawable starting at (300, 200) is drawn,
// one starting at x = 301 is not. Camera-shy drawables are left out only once the list is remote,
// so shy appears in the first draw and not in the second.
TEST_F(DrawList, ViewsSkipWhatTheyMustNotDraw) {
    TestCamera camera(100, 100, 200, 100);                             // view (100, 100, 300, 200)
    Probe touching("touching", 1, IntRect(300, 200, 310, 210), &log);  // meets the view on its corner
    Probe outside("outside", 1, IntRect(301, 100, 310, 110), &log);
    Probe shy("shy", 1, IntRect(150, 150, 160, 160), &log);
    shy.MakeCameraShy();
    CameraDrawList& list = camera.GetDrawList();
    for (Probe* p : {&touching, &outside, &shy})
        list.AddDrawable(p);
    list.AddCamera(&camera);  // a camera never draws itself
    list.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"touching", "shy"}));
    EXPECT_EQ(touching.GetScreenPosition(), IntPoint(300, 200)) << "bounds less the view origin, (0, 0) so far";

    // A remote camera's list leaves out camera-shy drawables and cameras.
    log.clear();
    TestCamera other(0, 0, 800, 600);
    list.AddCamera(&other);
    list.SetRemote(true);
    list.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"touching"}));
}

// Cells are 128 pixels square and found by rounding down, so x = 120 is in column 0 and x = 130 in
// column 1, while -1 falls in cell -1, where plain integer division would give 0. The comparison
// also fixes the order of the cells: row by row, left to right.
TEST_F(DrawList, DirtyCellsAreTheCellsUnderDrawablesInViewEachOnce) {
    TestCamera camera(-200, -200, 800, 600);  // view (-200, -200, 600, 400)
    CameraDrawList& list = camera.GetDrawList();
    struct Case {
        IntRect bounds;
        std::vector<IntPoint> cells;
    };
    // In the last case the view cuts the right edge from 700 to 600, and 600 / 128 is still column
    // 4. Unclipped, 700 / 128 would mark column 5 as well.
    const Case cases[] = {
        {IntRect(-1, -1, 0, 0), {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}},  // pixel -1 is in cell -1
        {IntRect(100, 0, 111, 10), {{0, 0}}},                           // bounds right 111 stays in cell 0
        {IntRect(120, 0, 130, 10), {{0, 0}, {1, 0}}},
        {IntRect(-300, -300, -250, -250), {}},    // outside the view
        {IntRect(590, 390, 700, 500), {{4, 3}}},  // clipped to the view
    };
    // The bounds-updated flag is not reset between cases. That does no harm here, because a
    // probe's bounds never change and need no refresh.
    for (const Case& c : cases) {
        theSharedDrawList().Clear();
        Probe probe("p", 1, c.bounds, nullptr);
        list.AddDrawable(&probe);
        list.UpdateDirtyCells(-200, -200);
        EXPECT_EQ(list.GetDirtyCells(), c.cells) << c.bounds.left << "," << c.bounds.top;
        // Drawing hands the current cells over as the previous ones and leaves the current list
        // empty, so the next case starts without cells from this one.
        list.Draw();
        EXPECT_EQ(list.GetPreviousDirtyCells(), c.cells);
        EXPECT_TRUE(list.GetDirtyCells().empty());
    }
    // Two drawables over one cell mark it once.
    theSharedDrawList().Clear();
    // The two lie in different planes, so the cell has to be recognised as marked across planes
    // and not just within one.
    Probe first("1", 1, IntRect(0, 0, 10, 10), nullptr), second("2", 5, IntRect(20, 20, 30, 30), nullptr);
    list.AddDrawable(&first);
    list.AddDrawable(&second);
    list.UpdateDirtyCells(-200, -200);
    EXPECT_EQ(list.GetDirtyCells(), (std::vector<IntPoint>{{0, 0}}));
}

// The first update refreshes the bounds and sets the shared flag, the second finds it set and
// skips them, and clearing it allows one more refresh, so the count goes 1, 1, 2.
TEST_F(DrawList, BoundsAreRefreshedOncePerTickButCamerasEveryFrame) {
    TestCamera camera(0, 0, 800, 600);
    CameraDrawList& list = camera.GetDrawList();
    Probe probe("p", 1, IntRect(0, 0, 10, 10), nullptr);
    list.AddDrawable(&probe);
    list.UpdateDirtyCells(0, 0);
    list.UpdateDirtyCells(0, 0);
    EXPECT_EQ(probe.updates, 1);
    theSharedDrawList().SetBoundsUpdated(false);  // the next tick
    list.UpdateDirtyCells(0, 0);
    EXPECT_EQ(probe.updates, 2);
}

// Layer 0 and the overlays 1 to 3 exclude each other: showing 0 switches the other three off, and
// hiding it switches them on. Valid layer numbers are 0 to 3, so a bitmap for layer 4 is refused,
// as is a null bitmap.
TEST(SpriteDrawableLayers, ShowingAndHidingLayersSwitchTheOverlays) {
    SpriteDrawable drawable;
    drawable.ShowLayer(0);
    EXPECT_EQ((std::vector<bool>{drawable.IsLayerShown(0), drawable.IsLayerShown(1), drawable.IsLayerShown(2),
                                 drawable.IsLayerShown(3)}),
              (std::vector<bool>{true, false, false, false}));
    drawable.HideLayer(0);
    EXPECT_EQ((std::vector<bool>{drawable.IsLayerShown(0), drawable.IsLayerShown(1), drawable.IsLayerShown(2),
                                 drawable.IsLayerShown(3)}),
              (std::vector<bool>{false, true, true, true}));
    Bitmap bitmap;
    EXPECT_FALSE(drawable.SetLayerBitmap(nullptr, 0));
    EXPECT_FALSE(drawable.SetLayerBitmap(&bitmap, 4));
    EXPECT_TRUE(drawable.SetLayerBitmap(&bitmap, 3));
    EXPECT_TRUE(drawable.IsSprite());
}

// A fast-drawing object that records its calls by name.
class Recorder : public FastDrawingObject {
public:
    Recorder(std::string name, int plane, std::vector<std::string>* log, int* deleted)
        : FastDrawingObject(plane, false), m_name(std::move(name)), m_log(log), m_deleted(deleted) {}
    // Counts through the pointer, so the counter must still exist when the engine deletes the
    // object.
    ~Recorder() override { ++*m_deleted; }
    bool PreDraw() override {
        m_log->push_back("pre " + m_name);
        return true;
    }
    void PostDraw(CameraDrawList*) override { m_log->push_back("post " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    int* m_deleted;
};

TEST(FastDrawingObjects, RunInPlaneOrderTheNewestOfAPlaneFirst) {
    displaytest::DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    std::vector<std::string> log;
    int deleted = 0;
    // Inserting hands these objects to the engine, which deletes them in ShutDown; the test must
    // not delete them itself.
    auto* first5 = new Recorder("first 5", 5, &log, &deleted);
    auto* plane3 = new Recorder("3", 3, &log, &deleted);
    auto* second5 = new Recorder("second 5", 5, &log, &deleted);
    for (FastDrawingObject* o : {static_cast<FastDrawingObject*>(first5), static_cast<FastDrawingObject*>(plane3),
                                 static_cast<FastDrawingObject*>(second5)})
        engine.InsertFastDrawingObject(o);
    // All PreDraw calls come before the first PostDraw, and both rounds use the same order: the
    // lowest plane first, and within plane 5 the object inserted last.
    engine.DrawFrame(nullptr, nullptr, 1, true, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"pre 3", "pre second 5", "pre first 5", "post 3", "post second 5",
                                             "post first 5"}));

    // Hidden: not called, not deleted by Delete; shown again by plane.
    log.clear();
    plane3->Hide();
    plane3->Delete();
    EXPECT_EQ(deleted, 0);
    engine.DrawFrame(nullptr, nullptr, 1, true, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"pre second 5", "pre first 5", "post second 5", "post first 5"}));
    plane3->Show();
    EXPECT_EQ(engine.GetShownFastDrawingObjects().front(), plane3);
    // This one is shown, so Delete destroys it at once and the pointer must not be used again.
    second5->Delete();
    EXPECT_EQ(deleted, 1);
    // Called here and not left to the fixture: log and deleted are declared after the fixture and
    // would be gone before its destructor shut the engine down. The count reaches 3 with the two
    // objects still held, the one hidden and shown again among them.
    engine.ShutDown();
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(engine.GetShownFastDrawingObjects().empty());
}

TEST(FastDrawingObjects, TheMapImageNeedsARunningDisplayAndAFactory) {
    displaytest::DisplayFixture fixture;
    DisplayEngine& engine = theDisplayEngine();
    // Static because the factory lambda captures nothing, and because the map object lives until
    // the fixture's destructor shuts the engine down, after the locals of this test are gone.
    static std::vector<std::string> log;
    static int deleted = 0;
    DisplayEngine::SetMapImageFactory(nullptr);
    ASSERT_TRUE(engine.Start(fixture.Window(), false));
    EXPECT_EQ(engine.CreateMapImage(9998), nullptr) << "no factory registered";
    DisplayEngine::SetMapImageFactory(
        [](int plane, bool) -> FastDrawingObject* { return new Recorder("map", plane, &log, &deleted); });
    // With a factory registered, a display that is not running still creates nothing and adds
    // nothing to the shown objects.
    engine.SetRunning(false);
    EXPECT_EQ(engine.CreateMapImage(9998), nullptr);
    EXPECT_TRUE(engine.GetShownFastDrawingObjects().empty());
    engine.SetRunning(true);
    // The requested plane passes through the factory to the object, and the engine inserts the
    // object itself, so the list has one entry without a call to InsertFastDrawingObject.
    FastDrawingObject* map = engine.CreateMapImage(9998);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetPlane(), 9998);
    EXPECT_EQ(engine.GetShownFastDrawingObjects().size(), 1u);
    // The factory is static and would otherwise stay registered for later tests.
    DisplayEngine::SetMapImageFactory(nullptr);
}

}  // namespace
