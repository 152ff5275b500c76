// The expression parser is a template over the value type and the term step; everything is in
// the header. This unit checks that the header stands on its own.
#include "PrattParser.h"
