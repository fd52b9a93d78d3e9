#pragma once

// Deployment values fixed when the updater is built (CMake cache variables).
namespace Quplin {
extern const char kUpdateServer[];   // scheme and host of the default addresses
extern const char kPublisher[];      // common name (CN) of the certificate that signs releases
extern const char kPublisherOrganization[]; // its organisation (O)
extern const char kTrustAnchors[];   // PEM root certificates a release signature must chain to
} // namespace Quplin
