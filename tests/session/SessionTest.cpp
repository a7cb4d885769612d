// What the user set, held once for both windows: who hears of a change and of what, the sizes
// proposed by a load and an area and when the user counts as having chosen them, and the
// request the settings make.
#include "Session.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsText.h"

namespace {

std::shared_ptr<const TerrainGrid> Grid(int cols, int rows) {
    auto grid = std::make_shared<TerrainGrid>();
    grid->cols = cols;
    grid->rows = rows;
    grid->cellSizeX = 50;
    grid->cellSizeY = 50;
    grid->usable = true;
    return grid;
}

// Every change told, as the bits each observer heard.
struct Heard {
    explicit Heard(Session& session) {
        session.Observe([this](unsigned changes) { told.push_back(changes); });
    }
    std::vector<unsigned> told;
};

TEST(Session, ALoadTellsBothObserversOfTheGridTheAreaAndTheSizesItProposes) {
    Session session;
    Heard dialog(session);
    Heard preview(session);
    session.SetGrid(Grid(300, 60), {"/data/a.zip"});
    const unsigned expected = Session::kGrid | Session::kArea | Session::kShown;
    EXPECT_EQ(dialog.told, std::vector<unsigned>{expected});
    EXPECT_EQ(preview.told, std::vector<unsigned>{expected});
    EXPECT_EQ(session.Shown().outColsText, ProposedOutputSize(300));
    EXPECT_EQ(session.Shown().outRowsText, ProposedOutputSize(60));
    EXPECT_FALSE(session.SizeChosen());
    EXPECT_EQ(session.Inputs(), std::vector<std::string>{"/data/a.zip"});

    // A failed load leaves no grid, says why, and keeps the sizes shown.
    session.SetLoadFailure(MakeFault(FaultKind::NotAnInput, "not an input"));
    EXPECT_FALSE(session.HasGrid());
    EXPECT_TRUE(session.Inputs().empty());
    EXPECT_EQ(session.LoadFailure().kind, FaultKind::NotAnInput);
    EXPECT_EQ(session.Shown().outColsText, ProposedOutputSize(300));
    EXPECT_EQ(dialog.told.back(), unsigned{Session::kGrid | Session::kArea});
    session.SetGrid(Grid(20, 20), {"/data/b.mem"});
    EXPECT_EQ(session.LoadFailure().kind, FaultKind::None);
}

TEST(Session, ASettingSetAgainTellsNobody) {
    Session session;
    session.SetGrid(Grid(100, 100), {});
    Heard heard(session);
    session.SetShown(session.Shown());
    session.SetPrint(session.Print());
    session.SetMaxErrorMetres(0.0);
    session.SetTexturePath("");
    session.ChooseArea(WholeGrid(*session.Grid()));
    EXPECT_TRUE(heard.told.empty());

    PrintOptions print;
    print.base = 5;
    session.SetPrint(print);
    session.SetMaxErrorMetres(0.2);
    session.SetTexturePath("/pictures/photo.png");
    ShownSettings shown = session.Shown();
    shown.writeSea = !shown.writeSea;
    session.SetShown(shown);
    const std::vector<unsigned> expected{Session::kPrint, Session::kTolerance, Session::kTexture,
                                         Session::kShown};
    EXPECT_EQ(heard.told, expected);
}

TEST(Session, AnAreaProposesItsSizesAndTheWholeGridIsNoArea) {
    Session session;
    session.ChooseArea(GridArea{0, 0, 5, 5});  // no grid: nothing to choose from
    EXPECT_FALSE(session.Area());
    session.SetGrid(Grid(200, 150), {});
    Heard heard(session);

    const GridArea part{10, 20, 40, 50};
    session.ChooseArea(part);
    ASSERT_TRUE(session.Area());
    EXPECT_EQ(session.Area()->firstRow, 10);
    EXPECT_EQ(session.Area()->cols, 50);
    EXPECT_EQ(session.Shown().outColsText, ProposedOutputSize(50));
    EXPECT_EQ(session.Shown().outRowsText, ProposedOutputSize(40));
    EXPECT_EQ(heard.told.back(), unsigned{Session::kArea | Session::kShown});
    EXPECT_EQ(session.AreaCells().firstCol, 20);

    session.ChooseArea(WholeGrid(*session.Grid()));
    EXPECT_FALSE(session.Area());
    EXPECT_EQ(session.AreaCells().cols, 200);
    EXPECT_EQ(session.Shown().outColsText, ProposedOutputSize(200));
}

TEST(Session, SizesCountAsChosenOnlyWhenTheyDifferFromTheLastProposal) {
    Session session;
    EXPECT_FALSE(session.SizeChosen());  // nothing proposed, nothing typed
    session.SetGrid(Grid(2250, 1500), {});
    EXPECT_FALSE(session.Request().sizeChosen);

    ShownSettings shown = session.Shown();
    shown.outColsText = "500";
    session.SetShown(shown);
    EXPECT_TRUE(session.SizeChosen());
    EXPECT_TRUE(session.Request().sizeChosen);
    EXPECT_EQ(session.Request().shown.outColsText, "500");

    // Typed back to the proposal, the sizes are the proposal again.
    shown.outColsText = ProposedOutputSize(2250);
    session.SetShown(shown);
    EXPECT_FALSE(session.SizeChosen());

    // An area proposes anew; sizes typed before it are replaced by its proposal.
    shown.outRowsText = "33";
    session.SetShown(shown);
    session.ChooseArea(GridArea{0, 0, 30, 30});
    EXPECT_FALSE(session.SizeChosen());
    EXPECT_EQ(session.Shown().outRowsText, ProposedOutputSize(30));
}

TEST(Session, TheRequestCarriesEverySettingOnce) {
    Session session;
    session.SetGrid(Grid(120, 90), {"/data/x.zip", "/data/y.zip"});
    ShownSettings shown = session.Shown();
    shown.exaggerationText = "2.5";
    shown.writeNormals = true;
    session.SetShown(shown);
    session.ChooseArea(GridArea{5, 6, 30, 40});
    PrintOptions print;
    print.printSize = 90;
    print.base = 4;
    session.SetPrint(print);
    session.SetMaxErrorMetres(0.25);
    session.SetTexturePath("/pictures/photo.png");

    // What the user chose, as chosen: the service works out the rest.
    const ModelRequest request = session.Request();
    EXPECT_EQ(request.shown.exaggerationText, "2.5");
    EXPECT_TRUE(request.shown.writeNormals);
    EXPECT_EQ(request.shown.outColsText, ProposedOutputSize(40));
    EXPECT_EQ(request.shown.outRowsText, ProposedOutputSize(30));
    EXPECT_FALSE(request.sizeChosen);
    EXPECT_EQ(request.maxErrorMetres, 0.25);
    EXPECT_EQ(request.print.printSize, 90);
    EXPECT_EQ(request.print.base, 4);
    ASSERT_EQ(request.area.kind, AreaChoice::Kind::Cells);
    EXPECT_EQ(request.area.cells.firstRow, 5);
    EXPECT_EQ(request.area.cells.firstCol, 6);
    EXPECT_EQ(request.area.cells.rows, 30);
    EXPECT_EQ(request.area.cells.cols, 40);
    EXPECT_EQ(request.texturePath, "/pictures/photo.png");
    EXPECT_EQ(request.inputs, (std::vector<std::string>{"/data/x.zip", "/data/y.zip"}));
    EXPECT_FALSE(request.textureRequired);

    // The whole grid is named as the whole grid.
    session.ChooseArea(WholeGrid(*session.Grid()));
    EXPECT_EQ(session.Request().area.kind, AreaChoice::Kind::Whole);
}

TEST(Session, AnObserverThatChangesTheSessionIsHeardByEveryoneInTurn) {
    Session session;
    session.SetGrid(Grid(100, 100), {});
    std::vector<std::string> order;
    // The first observer answers a print change with a tolerance, as a window that keeps two
    // settings together would.
    session.Observe([&](unsigned changes) {
        order.push_back("first " + std::to_string(changes));
        if (changes & Session::kPrint) session.SetMaxErrorMetres(1.0);
    });
    const int second = session.Observe(
        [&](unsigned changes) { order.push_back("second " + std::to_string(changes)); });
    PrintOptions print;
    print.base = 3;
    session.SetPrint(print);
    const std::vector<std::string> expected{"first " + std::to_string(Session::kPrint),
                                            "second " + std::to_string(Session::kPrint),
                                            "first " + std::to_string(Session::kTolerance),
                                            "second " + std::to_string(Session::kTolerance)};
    EXPECT_EQ(order, expected);

    // One forgotten hears nothing more, even when forgotten while being told.
    order.clear();
    session.Observe([&](unsigned) { session.Forget(second); });
    session.SetMaxErrorMetres(2.0);
    session.SetMaxErrorMetres(3.0);
    EXPECT_EQ(order, (std::vector<std::string>{"first " + std::to_string(Session::kTolerance),
                                               "second " + std::to_string(Session::kTolerance),
                                               "first " + std::to_string(Session::kTolerance)}));
}

}  // namespace

TEST(Session, TheGlbColoursAskWhatTheConverterOptionsAsk) {
    Session session;
    unsigned heard = 0;
    session.Observe([&](unsigned changes) { heard |= changes; });
    // Plain by default, as tarnquil-convert without --colors or --texture.
    ModelRequest request = session.Request();
    EXPECT_FALSE(request.heightColours);
    EXPECT_FALSE(request.glbKeepsTexture);

    // 段彩: --colors, then --colors=RAMP once a ramp file is taken, --colors again without it.
    session.SetColours(Session::GlbColours::Ramp);
    EXPECT_EQ(heard, unsigned{Session::kColours});
    EXPECT_TRUE(session.Request().heightColours);
    EXPECT_FALSE(session.Request().colourRamp.has_value());
    ColourRamp red;
    red.stops = {{0.0, true, Rgb{255, 0, 0}}, {100.0, true, Rgb{200, 0, 0}}};
    session.SetRamp("/ramps/red.txt", red);
    request = session.Request();
    ASSERT_TRUE(request.colourRamp.has_value());
    EXPECT_TRUE(SameRamp(request.colourRamp, red));
    heard = 0;
    session.SetRamp("/ramps/red.txt", red);
    EXPECT_EQ(heard, 0u) << "the same ramp again is no change";
    session.ClearRamp();
    EXPECT_FALSE(session.Request().colourRamp.has_value());
    EXPECT_TRUE(session.Request().heightColours);

    // テクスチャ is refused until a texture is set with texture coordinates.
    session.SetColours(Session::GlbColours::Texture);
    EXPECT_EQ(session.Colours(), Session::GlbColours::Ramp);
    ShownSettings shown = session.Shown();
    shown.textureName = "relief.png";
    shown.writeTexCoords = true;
    session.SetShown(shown);
    session.SetTexturePath("/images/relief.png");
    ASSERT_TRUE(session.TextureOffered());
    session.SetColours(Session::GlbColours::Texture);
    EXPECT_EQ(session.Colours(), Session::GlbColours::Texture);
    request = session.Request();
    EXPECT_TRUE(request.glbKeepsTexture);
    EXPECT_FALSE(request.heightColours);
    // 白 with a texture set: the glb leaves it out while the VRML keeps it.
    session.SetColours(Session::GlbColours::Plain);
    request = session.Request();
    EXPECT_FALSE(request.glbKeepsTexture);
    EXPECT_EQ(request.shown.textureName, "relief.png");

    // Texture coordinates turned off, or the texture cleared: back to plain, and told.
    session.SetColours(Session::GlbColours::Texture);
    heard = 0;
    shown.writeTexCoords = false;
    session.SetShown(shown);
    EXPECT_EQ(session.Colours(), Session::GlbColours::Plain);
    EXPECT_EQ(heard, unsigned{Session::kShown | Session::kColours});
    shown.writeTexCoords = true;
    session.SetShown(shown);
    session.SetColours(Session::GlbColours::Texture);
    session.SetTexturePath(std::string());
    EXPECT_EQ(session.Colours(), Session::GlbColours::Plain);
    EXPECT_FALSE(session.Request().glbKeepsTexture);
}
