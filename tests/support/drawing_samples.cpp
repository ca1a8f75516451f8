/*
 * Fills eight traces with a fixed pattern and puts a styled banner on a canvas, so that drawings
 * have the same input each time.
 */
#include "drawing_samples.h"

#include "canvas/canvas.h"
#include "draw/canvas_drawing.h"
#include "sim/instrument_traces.h"

void fillSampleTraces(InstrumentTraces &t) {
    t.startCapture();
    for (int k = 0; k < 160; ++k) {
        for (int tr = 0; tr < 8; ++tr) {
            // Trace 3 has a gap at samples 40 to 59. Elsewhere a trace follows bit tr of k: at k =
            // 5, trace 2 is 1.0 and trace 1 is 0.0.
            if (tr == 3 && k >= 40 && k < 60)
                t.appendGap(tr);
            else
                t.appendSample(tr, ((k >> tr) & 1) ? 1.0 : (tr == 5 ? 0.5 : 0.0));
        }
        t.recordLine(ProgramLine{});
        // A tick that recorded nothing: the capture paused and went on.
        if (k == 100) t.recordLine(ProgramLine{});
    }
}

CanvasObject *addSampleBanner(Canvas &canvas) {
    CanvasObject *b = canvas.newObject(10, 10, 600, 120, ShapeRectangle);
    draw::styleWelcomeBanner(*b);
    return b;
}
