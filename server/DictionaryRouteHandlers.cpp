// Routing the dictionary and engine commands to the connection's dictionary handlers, and the engine browse answer.
#include "server/DictionaryRouteHandlers.h"

#include "server/BrowseReply.h"
#include "server/HTTPConnectionThread.h"

namespace server {
namespace {

class EngineBrowseReplyBuilder : public BrowseReplyBuilder {
public:
    void BuildBrowseReply(HTTPConnectionThread& connection, platform::Socket* socket,
                          const std::u16string& body) override
    {
        connection.BuildBrowseReply(socket, body);
    }
};

}  // namespace

DictionaryRouteHandlers::DictionaryRouteHandlers(std::shared_ptr<RouteHandlers> next)
    : next_(next ? std::move(next) : std::make_shared<RouteHandlers>())
{
}

bool DictionaryRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                     bool flag)
{
    switch (route) {
    case Route::GetAlternateWords: connection.HandleGetAlternateWords(argument); return true;
    case Route::SetAlternateWord: connection.HandleSetAlternateWord(argument); return true;
    case Route::GetDictionaryMetaData: connection.HandleGetDictionaryMetaData(argument); return true;
    case Route::GetFieldUINames: connection.HandleGetFieldUINames(argument); return true;
    case Route::GetDictionaryInfo: connection.HandleGetDictionaryInfo(argument); return true;
    case Route::CreateDictionary: connection.HandleCreateDictionary(argument); return true;
    case Route::DeleteDictionary: connection.HandleDeleteDictionary(argument); return true;
    case Route::UpdateEntry: connection.HandleUpdateEntry(argument); return true;
    case Route::PrivateCommand: connection.HandlePrivateCommand(argument); return true;
    case Route::GetEngineName: connection.HandleGetEngineName(argument); return true;
    case Route::GetEngineFeatures: connection.HandleGetEngineFeatures(argument); return true;
    default: return next_->Handle(route, connection, argument, flag);
    }
}

std::optional<std::u16string> DictionaryRouteHandlers::HandleTranslation(HTTPConnectionThread& connection,
                                                                         const std::u16string& body, bool raw)
{
    return next_->HandleTranslation(connection, body, raw);
}

void DictionaryRouteHandlers::RecordCommandStats(HTTPConnectionThread& connection, bool handled)
{
    next_->RecordCommandStats(connection, handled);
}

std::u16string DictionaryRouteHandlers::GetInstalledLanguagePairsXml(bool withTwoHopPairs)
{
    return next_->GetInstalledLanguagePairsXml(withTwoHopPairs);
}

void DictionaryRouteHandlers::WarmUpServer() { next_->WarmUpServer(); }

void InstallDictionaryRouteHandlers()
{
    SetBrowseReplyBuilder(std::make_shared<EngineBrowseReplyBuilder>());
    InstallRouteHandlers(std::make_shared<DictionaryRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
