#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Conversion.h"
#include "Fault.h"
#include "JobThread.h"
#include "ModelPlan.h"
#include "ModelRequest.h"
#include "ModelScene.h"
#include "OutputFormat.h"
#include "TerrainGrid.h"
#include "ViewTexture.h"

// The service's long steps, run beside the windows on one job thread (JobThread): loading the
// inputs, the figures of the settings shown, the 3D view's model, and writing the model file.
// The windows hand it what they want and show what comes back; nothing they hold is touched
// by the thread. What a job is given is its own: the request by value and the grid as an
// immutable shared grid (the last holder frees it). What the thread keeps between jobs (the
// service's SurfaceCache, the last plan, the texture decoded for the view) is its own and
// touched by jobs only: a change of the look alone simplifies nothing again, and a write of
// the settings the figures were made for writes their plan.
//
// A newer request of a kind stops the one running (through its progress) and replaces the one
// waiting; a load stops the figures and the view of the grid it replaces too. Each result
// comes back on the windows' thread through the handler of its kind, only if no newer request
// of its kind overtook it. A lack of memory in a job comes back as its NotEnoughMemory fault.
//
// Used from the windows' thread only; the handlers run there.
class Worker {
  public:
    // The kinds of job, as the thread counts them.
    enum Kind { kLoad = 0, kFigures = 1, kView = 2, kWrite = 3 };

    // What the 3D view is to show: the scene of the model (its drawn levels made), and the
    // texture laid on it; or why the texture asked for could not be read (the view then shows
    // the height tint).
    struct ViewModel {
        ModelRequest request;                        // what it was made for
        std::shared_ptr<ModelScene> scene;           // null when the plan could not be made
        std::shared_ptr<const ViewTexture> texture;  // null when not textured
        Fault textureFault;                          // None unless the texture was unreadable
    };

    struct Handlers {
        // A load ended: the grid, or why there is none (Cancelled when the user stopped it).
        std::function<void(Result<std::shared_ptr<const TerrainGrid>> grid)> loaded;
        // The figures of request: the estimate, or why there is none.
        std::function<void(const ModelRequest& request, const Result<ModelEstimate>& estimate)>
            figured;
        // The 3D view's model of a request (no model when it cannot be made: nothing to draw).
        std::function<void(std::shared_ptr<ViewModel> model)> viewMade;
        // A write ended: its report, or why nothing was written (Cancelled when the user
        // stopped it: the destination is as it was).
        std::function<void(const Result<WriteReport>& written)> written;
    };

    // post runs a function on the windows' thread later (the toolkit's CallAfter); it is
    // called from the job thread.
    Worker(JobThread::Post post, Handlers handlers);
    // Stops the job thread (Stop).
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Loads paths (LoadTerrain: one file, or DEM documents and archives to join).
    JobThread::Ticket Load(std::vector<std::string> paths);

    // Works out the plan of request on grid for every format and its figures (PlanModel,
    // EstimateModel); the plan is kept for the view and the write of the same request.
    JobThread::Ticket Figure(std::shared_ptr<const TerrainGrid> grid, ModelRequest request);

    // Makes the 3D view's model of request on grid: the plan's glb surface (uniform, or
    // simplified where the request asks for it), its drawn levels, and the texture when the
    // glb writes texture coordinates with a usable texture name and the request a path.
    // The levels are made for the view as it was drawn last: its detail step (0: not drawn yet)
    // and its eye in the model frame (ModelScene::MakeLevels).
    JobThread::Ticket View(std::shared_ptr<const TerrainGrid> grid, ModelRequest request,
                           int32_t detailStep, std::array<double, 3> eye);

    // Writes the model of request on grid in format at path (WriteModel), from the plan the
    // figures made when the request is theirs.
    JobThread::Ticket Write(std::shared_ptr<const TerrainGrid> grid, ModelRequest request,
                            OutputFormat format, std::string path);

    // Whether a job of kind is waiting or running.
    bool Busy() const { return m_thread.Busy(); }

    // Stops every job and waits for the running one to end (within a few hundredths of a
    // second for a step that reports its progress); no handler runs afterwards.
    void Stop() { m_thread.Stop(); }

  private:
    struct Kept;

    Handlers m_handlers;
    std::shared_ptr<Kept> m_kept;  // the job thread's own, between jobs
    JobThread m_thread;            // last: stopped before the rest goes
};
