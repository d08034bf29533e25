/*
 * Formats a seat as debug text; the index is printed only for passengers.
 */
#include "ormel/game/entities/seat.h"

namespace ormel {

void Seat::fmt_debug(TextSink& sink) const {
    if (is_driver())
        sink.put("Driver");
    else
        format_to(sink, "Passenger({})", index);
}

} // namespace ormel
