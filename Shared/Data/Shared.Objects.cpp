/*
 * Registers the link's two fields, with FHRef under the key "href".
 */
#include "Shared.Objects.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TSOHATEOASLink, "Shared.Objects", SO_FIELD(FRel, Serializable()), SO_FIELD(FHRef, Serializable(u"href"_s)))
