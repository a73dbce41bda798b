// Addresses as RFC 3986 resolves them, and the bytes of a data: URI: pure functions on bytes, for
// the thumbnail a page saved as one file holds inside it.
#ifndef MORIVANE_TEXT_URL_H_
#define MORIVANE_TEXT_URL_H_

#include <string>
#include <string_view>

// `reference` resolved against the absolute address `base` (RFC 3986, 5.2), its fragment left
// off: as it stands when it has a scheme of its own, or when `base` has none.
std::string resolve_address(std::string_view base, std::string_view reference);

// The bytes of a data: URI whose data is base64 ("data:image/jpeg;base64,/9j/..."), whatever its
// media type; false for any other URI, and for base64 that does not decode.
bool data_uri_bytes(std::string_view uri, std::string& bytes);

#endif  // MORIVANE_TEXT_URL_H_
