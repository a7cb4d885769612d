#include "Worker.h"

#include <new>
#include <optional>
#include <utility>

#include "HomeView.h"
#include "SettingsText.h"
#include "SurfaceCache.h"

namespace {

// Textures are drawn at most this many texels on a side: what every OpenGL takes.
constexpr int32_t kTextureSide = 1024;

Fault NoMemory() {
    return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
}

bool SameShown(const ShownSettings& a, const ShownSettings& b) {
    return a.intensityText == b.intensityText && a.azimuthText == b.azimuthText &&
           a.altitudeText == b.altitudeText && a.exaggerationText == b.exaggerationText &&
           a.outColsText == b.outColsText && a.outRowsText == b.outRowsText &&
           a.textureName == b.textureName && a.writeTexCoords == b.writeTexCoords &&
           a.hypsometric == b.hypsometric && a.writeNormals == b.writeNormals &&
           a.writeSea == b.writeSea;
}

bool SameArea(const AreaChoice& a, const AreaChoice& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case AreaChoice::Kind::Whole:
            return true;
        case AreaChoice::Kind::Corners:
            return a.corners == b.corners;
        case AreaChoice::Kind::Mesh:
            return a.meshCode == b.meshCode;
        case AreaChoice::Kind::Cells:
            return a.cells.firstRow == b.cells.firstRow && a.cells.firstCol == b.cells.firstCol &&
                   a.cells.rows == b.cells.rows && a.cells.cols == b.cells.cols;
    }
    return false;
}

// Whether a plan made for a serves b, whether the texture is required aside (a write requires
// it, the figures do not).
bool SamePlan(const ModelRequest& a, const ModelRequest& b) {
    return SameShown(a.shown, b.shown) && a.sizeChosen == b.sizeChosen &&
           a.maxErrorMetres == b.maxErrorMetres && a.maxTriangles == b.maxTriangles &&
           a.heightColours == b.heightColours && SameRamp(a.colourRamp, b.colourRamp) &&
           a.glbKeepsTexture == b.glbKeepsTexture && a.print == b.print &&
           a.colourRampPath == b.colourRampPath && a.inputs == b.inputs &&
           a.texturePath == b.texturePath && SameArea(a.area, b.area);
}

// The colours the 3D view gives a glb's untextured vertices, as the file shows them: the
// texels of its height ramp image, or its plain material's grey; a texture that could not be
// read (textured, but not laid on) leaves the height tint, as the view's note says.
std::optional<ViewPaint> ViewPaintOf(const GlbImage* rampImage, bool textured) {
    if (textured) return std::nullopt;
    ViewPaint paint;
    paint.kind = ViewPaint::Kind::Plain;
    const uint8_t grey = PlainBaseColourLevel();
    paint.plain = Rgb{grey, grey, grey};
    if (rampImage) {
        Result<std::vector<Rgb>> texels = DecodeRampTexels(rampImage->bytes);
        if (!texels) return std::nullopt;  // the plan's own image: only memory can fail
        paint.kind = ViewPaint::Kind::RampTexels;
        paint.texels = std::move(texels.Value());
    }
    return paint;
}

}  // namespace

// What the job thread keeps between jobs; touched by jobs only, so on that thread alone.
struct Worker::Kept {
    SurfaceCache surfaces;
    // The last plan made, what for and of which formats.
    std::shared_ptr<const ModelPlan> plan;
    ModelRequest planRequest;
    FormatSet planFormats;
    // The texture last decoded for the view, from texturePath, or why it could not be.
    std::string texturePath;
    std::shared_ptr<const ViewTexture> texture;
    Fault textureFault;

    // The plan of request on grid for formats: the last one when it serves (made for the same
    // grid and request, with these formats), else a new one, kept as the last.
    Result<std::shared_ptr<const ModelPlan>> Plan(const std::shared_ptr<const TerrainGrid>& grid,
                                                  const ModelRequest& request, FormatSet formats,
                                                  Progress* progress) {
        // A glb written with a texture reads the image anew: the user may have changed it
        // since the figures were made.
        const bool readsTexture = request.textureRequired && formats.Has(OutputFormat::Glb) &&
                                  request.shown.writeTexCoords &&
                                  IsUsableTextureName(request.shown.textureName) &&
                                  !request.texturePath.empty();
        bool covers = true;
        for (const OutputFormat format : {OutputFormat::Vrml, OutputFormat::Glb, OutputFormat::Stl})
            covers = covers && (!formats.Has(format) || planFormats.Has(format));
        if (plan && plan->grid == grid && covers && !readsTexture &&
            SamePlan(planRequest, request)) {
            return plan;
        }
        Result<ModelPlan> made = PlanModel(grid, request, formats, &surfaces, progress);
        if (!made) return made.Failure();
        plan = std::make_shared<const ModelPlan>(std::move(made.Value()));
        planRequest = request;
        planFormats = formats;
        return plan;
    }
};

Worker::Worker(JobThread::Post post, Handlers handlers)
    : m_handlers(std::move(handlers)),
      m_kept(std::make_shared<Kept>()),
      m_thread(std::move(post)) {}

Worker::~Worker() {
    m_thread.Stop();
}

JobThread::Ticket Worker::Load(std::vector<std::string> paths) {
    // The figures and the view of the grid this load replaces are of no more use.
    m_thread.Cancel(kFigures);
    m_thread.Cancel(kView);
    return m_thread.Run(
        kLoad, [this, kept = m_kept, paths = std::move(paths)](JobProgress& progress) {
            // What was made of the grid loaded before goes now: the grid itself stays the windows'
            // until the new one replaces it there, and goes with them.
            kept->plan.reset();
            Result<std::shared_ptr<const TerrainGrid>> outcome{NoMemory()};
            try {
                Result<TerrainGrid> loaded = LoadTerrain(paths, LoadOptions(), &progress);
                if (loaded)
                    outcome = std::shared_ptr<const TerrainGrid>(
                        std::make_shared<TerrainGrid>(std::move(loaded.Value())));
                else
                    outcome = loaded.Failure();
            } catch (const std::bad_alloc&) {
                outcome = NoMemory();
            }
            return [this, outcome = std::move(outcome)] { m_handlers.loaded(outcome); };
        });
}

JobThread::Ticket Worker::Figure(std::shared_ptr<const TerrainGrid> grid, ModelRequest request) {
    return m_thread.Run(kFigures, [this, kept = m_kept, grid = std::move(grid),
                                   request = std::move(request)](JobProgress& progress) {
        Result<ModelEstimate> estimate{NoMemory()};
        try {
            const Result<std::shared_ptr<const ModelPlan>> plan =
                kept->Plan(grid, request, FormatSet::All(), &progress);
            if (plan)
                estimate = EstimateModel(*plan.Value());
            else
                estimate = plan.Failure();
        } catch (const std::bad_alloc&) {
            kept->plan.reset();
            estimate = NoMemory();
        }
        return [this, request, estimate = std::move(estimate)] {
            m_handlers.figured(request, estimate);
        };
    });
}

JobThread::Ticket Worker::View(std::shared_ptr<const TerrainGrid> grid, ModelRequest request,
                               int32_t detailStep, std::array<double, 3> eye) {
    return m_thread.Run(
        kView, [this, kept = m_kept, grid = std::move(grid), request = std::move(request),
                detailStep, eye](JobProgress& progress) {
            auto model = std::make_shared<ViewModel>();
            model->request = request;
            try {
                const Result<std::shared_ptr<const ModelPlan>> plan =
                    kept->Plan(grid, request, OutputFormat::Glb, &progress);
                if (plan && plan.Value()->glb.mesh) {
                    const FormatPlan& glb = plan.Value()->glb;
                    const std::shared_ptr<const GlbImage>& image = plan.Value()->glbImage;
                    const bool rampImage = image && image->heightRamp;
                    const bool textured = !rampImage && glb.options.writeTexCoords &&
                                          IsUsableTextureName(glb.options.textureName) &&
                                          !request.texturePath.empty();
                    if (textured && request.texturePath != kept->texturePath) {
                        kept->texturePath = request.texturePath;
                        kept->texture.reset();
                        kept->textureFault = Fault();
                        Result<ViewTexture> texture =
                            ReadViewTexture(request.texturePath, kTextureSide);
                        if (texture)
                            kept->texture =
                                std::make_shared<const ViewTexture>(std::move(texture.Value()));
                        else
                            kept->textureFault = texture.Failure();
                    }
                    if (textured) {
                        model->texture = kept->texture;
                        model->textureFault = kept->textureFault;
                    }
                    // The drawn levels are made here, so that the window only hands them to
                    // OpenGL. The mesh's copy shares the plan's arrays.
                    auto scene = std::make_shared<ModelScene>();
                    scene->SetMesh(*glb.mesh, glb.options, model->texture != nullptr,
                                   ViewPaintOf(rampImage ? image.get() : nullptr, textured));
                    // A simplified surface is drawn whole; a uniform one at the step the view
                    // drew last, which a view not drawn yet works out as it first draws.
                    const int32_t step = glb.mesh->listed ? 1 : detailStep;
                    if (scene->HasModel() && step > 0) scene->MakeLevels(step, eye);
                    model->scene = std::move(scene);
                }
            } catch (const std::bad_alloc&) {
                // Nothing drawn rather than no program.
                model->scene.reset();
                kept->plan.reset();
                kept->texturePath.clear();
                kept->texture.reset();
            }
            return JobThread::Delivery([this, model] { m_handlers.viewMade(model); });
        });
}

JobThread::Ticket Worker::Write(std::shared_ptr<const TerrainGrid> grid, ModelRequest request,
                                OutputFormat format, std::string path) {
    return m_thread.Run(
        kWrite, [this, kept = m_kept, grid = std::move(grid), request = std::move(request), format,
                 path = std::move(path)](JobProgress& progress) {
            Result<WriteReport> written{NoMemory()};
            try {
                // Planning takes the first part when it must be done; the write the rest.
                ProgressSpan planning(&progress, 0.0, 0.5);
                ProgressSpan writing(&progress, 0.5, 1.0);
                const Result<std::shared_ptr<const ModelPlan>> plan =
                    kept->Plan(grid, request, format, &planning);
                if (plan)
                    written = WriteModel(*plan.Value(), format, path, &writing);
                else
                    written = plan.Failure();
            } catch (const std::bad_alloc&) {
                kept->plan.reset();
                written =
                    MakeFault(FaultKind::NotEnoughMemory, "cannot write: not enough memory", path);
            }
            return [this, written = std::move(written)] { m_handlers.written(written); };
        });
}
