#pragma once

#include "core/http_client.h"
#include "core/result.h"

#include <QString>

namespace tolveramin {

// Judges the status of a cloud service's reply with the fixed Russian messages the views show:
// a rejected key (also when a 4xx body says "API key not valid" / "API_KEY_INVALID"), no
// rights, an exhausted plan or rate limit, else "<service>: ошибка <status>. <start of body>".
// A status of 200–299 passes. `service` is the name shown ("Gemini", "OpenAI").
[[nodiscard]] Result<void> checkServiceReply(const HttpResponse& response, const QString& service);

}  // namespace tolveramin
