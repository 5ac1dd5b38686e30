// The SOAP service description of the "Translate" operation, answered with this service's address filled in.
#pragma once

#include "platform/XmlDocument.h"

#include <string>

namespace server {

// The resource id of the stored description (type "SOAP_SERVICE_DESCRIPTION").
inline constexpr int kSOAPServiceDescriptionId = 201;

// The host that the description advertises: the server key's "ServiceHost", "localhost" when it is unset or empty.
std::string GetServiceHost();

// The stored description with the resource id, one "address" added to each "addresses" element, as the
// XML of its root element. A missing resource throws HResultException; a bad one XMLParsingExcepton.
std::u16string ComputeNewSOAPServiceXML(int resourceId);

// ComputeNewSOAPServiceXML(201), computed on the first call that succeeds and kept.
std::u16string GetSOAPServiceXML();

// The two steps of the rewrite: every "addresses" element below the node (depth first, whatever its
// prefix) gets an "address" element whose "uri" is "http://" + the service host + "/".
void AppendServiceAddresses(platform::XmlNode node);
void AppendServiceAddress(platform::XmlNode node);

// Forgets the kept description and the host read for it.
void ResetServiceDescriptionForTesting();

}  // namespace server
