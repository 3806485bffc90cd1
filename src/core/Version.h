#pragma once

namespace zentravo {

constexpr int VersionMajor = 0;
constexpr int VersionMinor = 5;
constexpr int VersionRevision = 1;
constexpr auto VersionText = "0.5.1";
// Named in messages that send the operator to the product's web site.
constexpr auto ProductSite = "zentravo.org";

} // namespace zentravo

namespace zentravo {

#ifndef ZENTRAVO_LOG_HOST
#define ZENTRAVO_LOG_HOST "logs.zentravo.org"
#endif
// The hosting provider's log host, a setting of the build; "--log-host"
// overrides it for a run.
constexpr auto DefaultLogHost = ZENTRAVO_LOG_HOST;

} // namespace zentravo
