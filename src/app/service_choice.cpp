#include "app/service_choice.h"

#include <QMessageBox>

#include "service/service.h"

namespace vostrel {

Text ChooseServiceEndpoint(const HostSources& sources, QWidget* parent) {
  auto endpoint = ResolveServiceEndpoint(sources);
  if (auto* chosen = std::get_if<Text>(&endpoint)) return std::move(*chosen);
  QString message = QString::fromStdString(std::get<HostRefusal>(endpoint).message + ".\n\n" +
                                           "The window asks the build's default host, " +
                                           sources.build_default + ", instead.");
  // The message starts a sentence here, not a line after the program's name.
  message[0] = message[0].toUpper();
  QMessageBox::warning(parent, QStringLiteral("Vostrel"), message);
  return ServiceEndpoint(sources.build_default);
}

}  // namespace vostrel
