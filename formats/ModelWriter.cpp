/*
 * Hands a write to the writer of the chosen format and folds the three different outcomes, an
 * error code, a result enum and a written flag, into one ModelReport.
 */
#include "ModelWriter.h"

#include <utility>

#include "GlbWriter.h"
#include "VrmlWriter.h"

ModelReport WriteModelFile(const std::string& path, OutputFormat format,
                           const OutputOptions& options, const PrintOptions& print) {
    // Starts as CannotWrite, so a format value that matches no case is reported as a failure.
    ModelReport report;
    switch (format) {
        case OutputFormat::Vrml:
            report.error = TryWriteVrmlFile(path, options);
            // An error code tests true when it holds a nonzero value, so a set error alone decides
            // that the VRML write failed.
            report.result = report.error ? ModelResult::CannotWrite : ModelResult::Written;
            break;
        case OutputFormat::Stl: {
            const StlReport stl = WriteStlFile(path, options, print);
            report.error = stl.error;
            switch (stl.result) {
                case StlResult::Written:
                    report.result = ModelResult::Written;
                    break;
                case StlResult::NoExtent:
                    report.result = ModelResult::NoExtent;
                    break;
                case StlResult::CannotWrite:
                    report.result = ModelResult::CannotWrite;
                    break;
            }
            break;
        }
        case OutputFormat::Glb: {
            GlbReport glb = WriteGlbFile(path, options);
            report.result = glb.written ? ModelResult::Written : ModelResult::CannotWrite;
            report.error = glb.error;
            // Taken whether or not the write succeeded, since a written model may still refer to
            // its texture by name.
            report.unreadTexture = std::move(glb.unreadTexture);
            break;
        }
    }
    return report;
}
