// The reference placing of errata, the slow way: the tests compare the real placing with it.
#pragma once

#include "errata_placing.h"

namespace errata_literal {

// Places the errata as PlaceErrata does, with a search of the text for each quote.
std::vector<ErratumPlace> PlaceErrata(const CRfcDocument& doc, const std::vector<Erratum>& errata);

} // namespace errata_literal
