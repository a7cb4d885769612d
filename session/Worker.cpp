#include "Worker.h"

#include <new>
#include <optional>
#include <utility>

#include "GridArea.h"
#include "PrepareMesh.h"
#include "PreparedMesh.h"
#include "SettingsText.h"

namespace {

// Textures are drawn at most this many texels on a side: what every OpenGL takes.
constexpr int32_t kTextureSide = 1024;

Fault NoMemory() {
    return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
}

bool SameArea(const std::optional<GridArea>& a, const std::optional<GridArea>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->firstRow == b->firstRow && a->firstCol == b->firstCol && a->rows == b->rows &&
                  a->cols == b->cols);
}

// Whether a and b make the same simplified surface.
bool SameSurface(const ModelRequest& a, const ModelRequest& b) {
    const OutputOptions& x = a.options;
    const OutputOptions& y = b.options;
    return SameArea(a.area, b.area) && a.simplifyEveryPoint == b.simplifyEveryPoint &&
           x.outCols == y.outCols && x.outRows == y.outRows && x.writeSea == y.writeSea &&
           x.hypsometric == y.hypsometric && x.writeNormals == y.writeNormals &&
           x.writeTexCoords == y.writeTexCoords && x.textureName == y.textureName &&
           x.maxErrorMetres == y.maxErrorMetres && x.maxTriangles == y.maxTriangles &&
           x.exaggeration == y.exaggeration && a.texturePath == b.texturePath;
}

}  // namespace

// What the job thread keeps between jobs; touched by jobs only, so on that thread alone.
struct Worker::Kept {
    // The glb's simplified surface the last figures made, and what for, until a view takes it.
    std::shared_ptr<const TerrainGrid> surfaceGrid;
    ModelRequest surfaceRequest;
    std::optional<PreparedMesh> surface;
    // The texture last decoded for the view, from texturePath, or why it could not be.
    std::string texturePath;
    std::shared_ptr<const ViewTexture> texture;
    Fault textureFault;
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
    return m_thread.Run(kLoad, [this, paths = std::move(paths)](JobProgress& progress) {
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
        if (!progress.Advance(0)) {
            estimate = CancelledFault();
        } else {
            try {
                PreparedMesh surface;
                const bool simplifies = request.options.Simplifies();
                estimate = EstimateModel(*grid, request, simplifies ? &surface : nullptr);
                if (simplifies && estimate) {
                    kept->surfaceGrid = grid;
                    kept->surfaceRequest = request;
                    kept->surface = std::move(surface);
                }
            } catch (const std::bad_alloc&) {
                estimate = NoMemory();
            }
        }
        return [this, request, estimate = std::move(estimate)] {
            m_handlers.figured(request, estimate);
        };
    });
}

JobThread::Ticket Worker::View(std::shared_ptr<const TerrainGrid> grid, ModelRequest request) {
    return m_thread.Run(kView, [this, kept = m_kept, grid = std::move(grid),
                                request = std::move(request)](JobProgress& progress) {
        auto model = std::make_shared<ViewModel>();
        model->request = request;
        if (!progress.Advance(0) || !grid || !grid->usable)
            return JobThread::Delivery([this, model] { m_handlers.viewMade(model); });
        const OutputOptions& options = request.options;
        const bool textured = options.writeTexCoords && IsUsableTextureName(options.textureName) &&
                              !request.texturePath.empty();
        try {
            PreparedMesh mesh;
            if (options.Simplifies()) {
                if (kept->surface && kept->surfaceGrid == grid &&
                    SameSurface(kept->surfaceRequest, request)) {
                    mesh = std::move(*kept->surface);
                    kept->surface.reset();
                } else {
                    EstimateModel(*grid, request, &mesh);
                }
            } else if (request.area) {
                const Result<TerrainGrid> part = CropGrid(*grid, *request.area);
                if (part) mesh = PrepareMesh(part.Value(), options);
            } else {
                mesh = PrepareMesh(*grid, options);
            }
            if (textured && request.texturePath != kept->texturePath) {
                kept->texturePath = request.texturePath;
                kept->texture.reset();
                kept->textureFault = Fault();
                Result<ViewTexture> texture = ReadViewTexture(request.texturePath, kTextureSide);
                if (texture)
                    kept->texture = std::make_shared<const ViewTexture>(std::move(texture.Value()));
                else
                    kept->textureFault = texture.Failure();
            }
            if (textured) {
                model->texture = kept->texture;
                model->textureFault = kept->textureFault;
            }
            // The drawn levels are made here, so that the window only hands them to OpenGL.
            auto scene = std::make_shared<ModelScene>();
            scene->SetMesh(std::move(mesh), options, textured && model->texture != nullptr);
            if (scene->HasModel()) {
                scene->Level(false);
                scene->Level(true);
            }
            model->scene = std::move(scene);
        } catch (const std::bad_alloc&) {
            // Nothing drawn rather than no program.
            model->scene.reset();
            kept->texturePath.clear();
            kept->texture.reset();
        }
        return JobThread::Delivery([this, model] { m_handlers.viewMade(model); });
    });
}

JobThread::Ticket Worker::Write(std::shared_ptr<const TerrainGrid> grid, ModelRequest request) {
    return m_thread.Run(kWrite, [this, grid = std::move(grid),
                                 request = std::move(request)](JobProgress& progress) {
        Result<WriteReport> written{NoMemory()};
        if (!progress.Advance(0)) {
            written = CancelledFault();
        } else {
            try {
                written = WriteModel(*grid, request);
            } catch (const std::bad_alloc&) {
                written = NoMemory();
            }
        }
        return [this, written = std::move(written)] { m_handlers.written(written); };
    });
}
