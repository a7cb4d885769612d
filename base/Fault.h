#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "SystemReason.h"

// Why a step of the core failed: one small type for every layer, so that a failure travels up
// unchanged from the reader or writer that found it to the front that reports it.
// tarnquil-convert prints text; the dialog picks its Japanese words by kind and fills in the
// details. A Fault whose kind is None means success.
//
// One type instead of a result code per module: every step fails in the same shape, the
// fronts map one enumeration to their words in one place, and a new failure is a new kind
// here rather than a new struct and a new mapping in each front.
enum class FaultKind {
    None,           // no failure
    CannotOpen,     // the system refused to open a file; text holds its reason
    CannotRead,     // reading failed; text holds the system's reason
    NotAnInput,     // neither an elevation mesh file nor a DEM document or archive
    NotWellFormed,  // XML that is not well formed; details: {line}
    OtherPackage,  // a 基盤地図情報 document without elevation data (基本項目 and the like)
    NoDem,         // an archive without any DEM
    MixedResolutions,   // tiles whose resolutions do not nest; details: {first tile, second tile}
    TooLarge,           // more points, bytes or members than the limits allow
    NotEnoughMemory,    // memory could not be had
    BadContent,         // a mesh file or DEM whose content cannot be read (text says what)
    CannotWrite,        // the output could not be written; text holds the system's reason
    NoExtent,           // no solid can be made: the grid has no horizontal extent
    NoLand,             // no solid can be made: the sea left out, nothing is left
    BadTiles,           // the tiles asked for cannot be cut (more than cells, a gap too wide)
    TextureUnreadable,  // the texture image cannot be read or decoded; details: {name}
    SameAsInput,        // the output would replace a file the model is made from; details:
                        // {path} for an input, {path, "colour ramp"}, {path, "texture"}
    BadRamp,            // a colour ramp file that cannot be used; details: {line number}
    BadArea,            // an area that cannot be taken (outside the grid, not a mesh code)
    Cancelled,          // the caller's progress asked a step to stop; nothing changed
};

struct Fault {
    FaultKind kind = FaultKind::None;
    std::string text;                  // the whole reason in the converter's words (UTF-8)
    std::string path;                  // the file at fault, when one is; else empty
    std::vector<std::string> details;  // the pieces a front needs to word it (see FaultKind)
    std::error_code system;            // the system's own reason, when it gave one

    bool Failed() const { return kind != FaultKind::None; }
    explicit operator bool() const { return Failed(); }
};

// A Fault of kind with its text (and the file at fault, if any).
inline Fault MakeFault(FaultKind kind, std::string text, std::string path = {},
                       std::vector<std::string> details = {}) {
    return Fault{kind, std::move(text), std::move(path), std::move(details), {}};
}

// What a step makes, or why it could not: exactly one of value and fault is set.
template <typename T>
class Result {
  public:
    Result(T value) : value_(std::move(value)) {}      // NOLINT: a value converts implicitly
    Result(Fault fault) : fault_(std::move(fault)) {}  // NOLINT: so does a failure

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    T& Value() { return *value_; }
    const T& Value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const Fault& Failure() const { return fault_; }
    Fault& Failure() { return fault_; }

  private:
    std::optional<T> value_;
    Fault fault_;
};

// A Fault of kind for the system's reason error: text is lead, then ": " and the reason in
// the system's words, UTF-8 ("cannot open: No such file or directory").
inline Fault SystemFault(FaultKind kind, const std::string& lead, std::error_code error,
                         std::string path = {}) {
    Fault fault{kind, lead + ": " + SystemReason(error), std::move(path), {}, error};
    return fault;
}
