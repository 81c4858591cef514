#ifndef TAVLO_TESTS_APP_PRODUCTPAGEFORM_H
#define TAVLO_TESTS_APP_PRODUCTPAGEFORM_H

#include "repositorybuilder.h"

// A component that brings the form "ProductPage", which holds the product
// selection "Products", and the script that fills and shows it.
inline TestSupport::RepositoryPackage withProductPage(TestSupport::RepositoryPackage package,
                                                      const QByteArray &script)
{
    static const char form[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>ProductPage</class>
 <widget class="QWidget" name="ProductPage">
  <property name="windowTitle"><string>Choose a product</string></property>
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="DefaultInstall" name="Products"/></item>
  </layout>
 </widget>
</ui>
)";
    package.scriptFile = QStringLiteral("installscript.qs");
    package.scriptText = script;
    package.metaFiles.append({ QStringLiteral("productpage.ui"), QByteArray(form) });
    package.extraElements.append({ QStringLiteral("UserInterfaces"), QStringLiteral("productpage.ui") });
    return package;
}

#endif // TAVLO_TESTS_APP_PRODUCTPAGEFORM_H
