// The service description rewritten from the stored resource: parsed, given its address, written back.
#include "server/ServiceDescription.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "platform/EmbeddedResources.h"
#include "server/HTTPConnectionThread.h"
#include "server/OnceValue.h"
#include "text/ElementReading.h"
#include "text/XMLParser.h"

namespace server {
namespace {

// The failure of a resource lookup by a name that is not there, as a Windows error in an HRESULT.
constexpr platform::HRESULT kResourceNameNotFound = static_cast<platform::HRESULT>(0x80070716u);

// The stored bytes are widened with this code page before the parser sees them, so the parser gets
// UTF-16 text and does no decoding of its own.
constexpr int kResourceCodePage = 1252;

// The static lives inside the function, so it is built on first use and does not depend on the
// order in which other files' globals are built.
OnceValue<std::u16string>& KeptDescription()
{
    static OnceValue<std::u16string> description;
    return description;
}

OnceValue<std::string>& KeptHost()
{
    static OnceValue<std::string> host;
    return host;
}

}  // namespace

// The registry is read through KeptHost, so a later change of "ServiceHost" shows only after a
// reset.
std::string GetServiceHost()
{
    return KeptHost().Get([] {
        std::string host = foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath)
                               .ReadString("ServiceHost", "");
        return host.empty() ? std::string("localhost") : host;
    });
}

// Only children are tested, not the node passed in. An "addresses" element is not searched
// further, so the "address" just added to it is never visited; every other child is searched in
// turn.
void AppendServiceAddresses(platform::XmlNode node)
{
    for (platform::XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        if (child.IsElement() && text::LocalNameEquals(child.NodeName(), u"addresses")) {
            AppendServiceAddress(child);
        } else {
            AppendServiceAddresses(child);
        }
    }
}

void AppendServiceAddress(platform::XmlNode node)
{
    platform::XmlNode address = node.AppendElement(u"address");
    address.SetAttribute(u"uri", u"http://" + foundation::AnsiToWide(GetServiceHost()) + u"/");
}

std::u16string ComputeNewSOAPServiceXML(int resourceId)
{
    auto bytes = platform::CurrentResourceModule().Find("SOAP_SERVICE_DESCRIPTION", std::to_string(resourceId));
    if (!bytes) {
        throw foundation::HResultException(kResourceNameNotFound);
    }
    std::string narrow(reinterpret_cast<const char*>(bytes->data()), bytes->size());

    // Adds the addresses and keeps the XML of the whole description.
    class ME : public text::XMLParser {
    public:
        const std::u16string& Result() const { return xml_; }

    protected:
        // Starts from the document's root rather than the element handed over, so the kept XML
        // covers the whole description.
        int ProcessElement(platform::XmlNode element) override
        {
            platform::XmlNode root = element.OwnerDocumentElement();
            AppendServiceAddresses(root);
            xml_ = root.Xml();
            return 0;
        }

    private:
        std::u16string xml_;
    };
    ME parser;
    parser.Parse(foundation::BytesToWide(narrow, kResourceCodePage, false));
    return parser.Result();
}

std::u16string GetSOAPServiceXML()
{
    return KeptDescription().Get([] { return ComputeNewSOAPServiceXML(kSOAPServiceDescriptionId); });
}

void ResetServiceDescriptionForTesting()
{
    // The description has the host written into it, so both values must be forgotten together for
    // a changed host to show.
    KeptDescription().Reset();
    KeptHost().Reset();
}

void HTTPConnectionThread::HandleServiceDescription() { SendUtf8Reply(GetSOAPServiceXML(), true); }

}  // namespace server
