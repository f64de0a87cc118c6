#pragma once

#include "core/TableResponseData.h"

#include <string>
#include <string_view>

namespace tp {

// Reads the plain JSON text of a table message straight into its record, in one pass over the text, with the
// mapping rules of RecordMapper: keys by exact name, absent keys leave the empty value (and their `present` bit
// clear), text fields also take numbers and flags, unknown keys are skipped. The record is reused between
// messages, so its strings keep their storage. A number sent for a text field keeps the digits it was sent with.
class TableMessageReader {
public:
    // False, with a short reason, when the text is not one JSON object; the record is then left half-filled and
    // must not be used.
    static bool Read(std::string_view text, TableResponseData& out, std::string* error = nullptr);
};

}  // namespace tp
