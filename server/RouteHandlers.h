// The handlers that routing hands requests to; the parts of the server that answer them install their own.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace server {

class HTTPConnectionThread;

enum class Route {
    // GET pages; the argument is the path.
    StatusPage,
    ServiceDescription,
    VersionInfo,
    ResetCaches,
    MinimizeMemoryUsage,
    Quit,
    TranslateWebPage,
    // POST commands; the argument is the decoded body.
    GetGoogleLanguagePairs,
    GetGoogleLanguages,  // flag: suppress overlaps
    ScanSentences,
    GetAlternateWords,
    SetAlternateWord,
    GetEngineFeatures,
    GetEngineName,
    GetDictionaryMetaData,
    GetFieldUINames,
    GetDictionaryInfo,
    Browse,
    CreateDictionary,
    DeleteDictionary,
    UpdateEntry,
    PrivateCommand,
};

// A handler answers the request itself (and closes the connection) and returns true. A route whose handler
// returns false is answered as a route that nothing handles: 404 for a page, 400 for a command.
class RouteHandlers {
public:
    virtual ~RouteHandlers() = default;

    // By default the version page, the service description and the page handlers installed for the route (PageHandlers.h); a set that overrides this
    // should end with a call of RouteHandlers::Handle for the routes it does not take.
    virtual bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag);

    // "Translation": in raw mode the answer text, which routing sends without any header; otherwise an
    // empty text once the handler has answered. No value: not handled.
    virtual std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& /*connection*/,
                                                            const std::u16string& /*body*/, bool /*raw*/)
    {
        return std::nullopt;
    }

    // Counts the request in the per-command statistics, after routing (by default the connection's
    // RecordCommandStats).
    virtual void RecordCommandStats(HTTPConnectionThread& connection, bool handled);

    // The installed language pairs as XML, with or without the two-hop pairs.
    virtual std::u16string GetInstalledLanguagePairsXml(bool withTwoHopPairs);

    // Loads the engine catalogue; part of the warm-up that the first connection of the process runs.
    virtual void WarmUpServer();
};

// Handlers stacked on others: every call goes to the handlers below unless a subclass takes it.
class StackedRouteHandlers : public RouteHandlers {
public:
    // next: the handlers of the other routes (null: the default set).
    explicit StackedRouteHandlers(std::shared_ptr<RouteHandlers> next);

    bool Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument, bool flag) override;
    std::optional<std::u16string> HandleTranslation(HTTPConnectionThread& connection, const std::u16string& body,
                                                    bool raw) override;
    void RecordCommandStats(HTTPConnectionThread& connection, bool handled) override;
    std::u16string GetInstalledLanguagePairsXml(bool withTwoHopPairs) override;
    void WarmUpServer() override;

private:
    std::shared_ptr<RouteHandlers> next_;
};

// The handlers in force; the default set handles the version page, the service description and the routes whose page handlers are installed.
std::shared_ptr<RouteHandlers> CurrentRouteHandlers();
void InstallRouteHandlers(std::shared_ptr<RouteHandlers> handlers);

}  // namespace server
