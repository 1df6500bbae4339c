#pragma once
// --render's work: load the picture, draw on it, save it.  A JPEG picture
// goes through as a pipeline on up to three threads: the decoder fills the
// rows, the drawing follows as soon as the rows under each text are there,
// and a JPEG file is encoded a row behind, waiting only at rows still to be
// drawn on.  The file and the errors are those of doing it in turn.

#include <functional>
#include <iosfwd>
#include <string>

#include "app/BatchCommands.h"
#include "engine/Canvas.h"
#include "engine/Types.h"

namespace koyomaru {

// What --render puts on a picture of the given size.  Called once.
using TPictureDrawing = std::function<void(Canvas& canvas, int width, int height)>;

// What --render draws for `o`: the memo or the calendar, placed within the
// picture.  Sets `textsOutside` to the count of texts that reach outside
// the picture.
TPictureDrawing RenderDrawing(const Options& o, DrawingInputs& inputs, int& textsOutside);
// A cut-off drawing is no failure: the picture is written, and this warns
// when any text reached outside it, naming `file` when given.
void WarnTextsOutside(int textsOutside, std::ostream& err, const std::string& file = {});
// The font --render draws with, which the font machinery starts with.
TFont RenderFont(const Options& o, const DrawingInputs& inputs);

// Loads o.in, draws on it and saves o.out, one step after another; the
// font machinery starts while the picture loads, with `font`.
void RenderInTurn(const Options& o, const TFont& font, const TPictureDrawing& draw, std::ostream& err);

// The same, through the pipeline for a JPEG picture that needs no turning;
// any other picture goes in turn.
void RenderPipelined(const Options& o, const TFont& font, const TPictureDrawing& draw, std::ostream& err);

// --months: loads o.in once and draws each month of the range on a copy of
// it, as many months at a time as there are cores to run them; each file is
// the one --render --month writes.  Throws the first failed month's error,
// by the order of the months, once the months under way are done.
void RenderMonths(const Options& o, const DrawingInputs& inputs, std::ostream& err);

}  // namespace koyomaru
