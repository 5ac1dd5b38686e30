// Routing the dictionary and engine commands to the connection's dictionary handlers, and the engine browse answer.
#include "server/DictionaryRouteHandlers.h"

#include "server/BrowseReply.h"
#include "server/HTTPConnectionThread.h"

namespace server {
namespace {

// Eleven dictionary and engine commands are switched to the matching handler method of the
// connection, and any other route falls through to the handlers stacked below. Installing does two
// separate things: it replaces the browse reply builder, whose answer comes from the connection
// itself, and it puts this layer on top of the handlers then in force.
class EngineBrowseReplyBuilder : public BrowseReplyBuilder {
public:
    void BuildBrowseReply(HTTPConnectionThread& connection, platform::Socket* socket,
                          const std::u16string& body) override
    {
        connection.BuildBrowseReply(socket, body);
    }
};

}  // namespace

DictionaryRouteHandlers::DictionaryRouteHandlers(std::shared_ptr<RouteHandlers> next) : StackedRouteHandlers(std::move(next)) {}

bool DictionaryRouteHandlers::Handle(Route route, HTTPConnectionThread& connection, const std::u16string& argument,
                                     bool flag)
{
    // True means that the route was taken here, not that the command succeeded, since no handler
    // result is looked at. The flag matters only to the layers below.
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
    default: return StackedRouteHandlers::Handle(route, connection, argument, flag);
    }
}

void InstallDictionaryRouteHandlers()
{
    SetBrowseReplyBuilder(std::make_shared<EngineBrowseReplyBuilder>());
    // The handlers in force are fetched as the argument, before the new layer replaces them, so
    // they become its fallback.
    InstallRouteHandlers(std::make_shared<DictionaryRouteHandlers>(CurrentRouteHandlers()));
}

}  // namespace server
