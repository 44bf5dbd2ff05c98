/*
 * Checks which filter texts are accepted as one SQL condition and what is said of those that are
 * not. filterProblem returns an empty string for a fit filter and otherwise a full Spanish message
 * with the kind of problem and its position, counted from 1. The two tables work as a pair: many
 * refused constructs have a near twin among the fit ones, inside quotes or parentheses or as part
 * of a longer word. A change to the scanner has to keep both tables true.
 */
#include "host/engine/filter_check.h"

#include <gtest/gtest.h>

namespace kolt3::host {
namespace {

struct FitCase {
    const char* filter;
};

// One expression each, however its quotes, names and sub-selects hold what
// would be refused outside them.
TEST(FilterCheck, OneExpressionIsFit) {
    // Marks inside a string or quoted name are plain text, and a doubled quote does not end it, so
    // 'x) OR (1=1' closes nothing. UNION and EXCEPT pass within parentheses, and UNIONES and
    // EXCEPTO pass because only whole words count. A single minus or slash is an operator, a
    // double colon is a cast, and @ or # followed by a blank is not a parameter.
    const FitCase cases[] = {
        {""},
        {"   "},
        {"EMP.EMPLEADO = 'E003'"},
        {"EMP.EMPLEADO = 'A' OR EMP.EMPLEADO = 'B'"},
        {"APELLIDOS = 'O''NEIL'"},
        {"APELLIDOS = 'x) OR (1=1'"},
        {"APELLIDOS = '-- no es un comentario; /* ni esto */'"},
        {"\"EMPLEADO\" = 'E001'"},
        {"\"raro\"\"nombre)\" = 1"},
        {"APELLIDOS <> 'LÓPEZ MUÑOZ' AND NOMBRES LIKE '%€%'"},
        {"EMPLEADO IN (SELECT EMPLEADO FROM EMP UNION ALL SELECT EMPLEADO FROM EMV)"},
        {"EXISTS (SELECT 1 FROM EMV WHERE EMV.EMPLEADO = EMP.EMPLEADO EXCEPT SELECT 2)"},
        {"((PORC_RET > 1) AND (PORC_RET < 5))"},
        {"PORC_RET > 1e5 OR PORC_RET < 2.5E-3"},
        {"NOMBRE'x' = 1"},  // a word ending in e, then a string: no escapes
        {"UNIONES = 1 AND EXCEPTO = 2"},
        {"PORC_RET - 1 > 0 AND PORC_RET / 2 < 9"},
        {"PORC_RET::text = '1'"},
        {"PORC_RET = ? OR PORC_RET @ 2 OR PORC_RET # 3"},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(filterProblem(c.filter), "") << c.filter;
    }
}

// A refused filter together with the message expected for it.
struct RefusedCase {
    const char* filter;
    const char* problem;  // the whole message
};

TEST(FilterCheck, WhatWouldReachPastTheParenthesesIsRefusedAndNamed) {
    // Counting parentheses is not enough: "1=1) OR (1=1" has one of each, yet the first closes at
    // position 4 before any was opened. With nothing closed too early, the ones left open are
    // counted and the first is located, so "((1=1" reports 2 and position 1. In "1 1UNION SELECT
    // 1" the keyword is found although it touches a digit, and position 3 is that digit's.
    // Likewise the e of 1e'x' starts a string with escapes, whereas the final E of NOMBRE'x'
    // belongs to the word. In 'A'' the doubled quote keeps the string open, so position 13, where
    // it began, is reported.
    const RefusedCase cases[] = {
        {"1=1) OR (1=1", "el filtro cierra en la posición 4 un paréntesis que no abrió"},
        {"0) OR 1=1 --", "el filtro cierra en la posición 2 un paréntesis que no abrió"},
        {"1=1 --", "el filtro tiene un comentario ('--') en la posición 5"},
        {"1=1 /* ) */", "el filtro tiene un comentario ('/*') en la posición 5"},
        {"PORC_RET--1", "el filtro tiene un comentario ('--') en la posición 9"},
        {"EMPLEADO = (", "el filtro abre en la posición 12 un paréntesis que no cierra"},
        {"((1=1", "el filtro deja 2 paréntesis sin cerrar (el primero, en la posición 1)"},
        {"(1=1)) OR ((1=1", "el filtro cierra en la posición 6 un paréntesis que no abrió"},
        {"1=1; DELETE FROM EMP", "el filtro tiene ';' en la posición 4: un filtro es una sola "
                                 "condición, sin otra sentencia"},
        {"1=1 UNION ALL SELECT * FROM EMP", "el filtro tiene UNION en la posición 5 fuera de "
                                            "paréntesis: un filtro es una sola condición"},
        {"1=1 union select 1", "el filtro tiene UNION en la posición 5 fuera de paréntesis: un "
                               "filtro es una sola condición"},
        {"(1=1) INTERSECT (1=1)", "el filtro tiene INTERSECT en la posición 7 fuera de paréntesis: "
                                  "un filtro es una sola condición"},
        {"1=1 EXCEPT SELECT 1", "el filtro tiene EXCEPT en la posición 5 fuera de paréntesis: un "
                                "filtro es una sola condición"},
        {"1 1UNION SELECT 1", "el filtro tiene UNION en la posición 3 fuera de paréntesis: un "
                              "filtro es una sola condición"},
        {"APELLIDOS <> 'ŁOPEZ ŻUK'", "el filtro tiene el carácter 'Ł' en la posición 15, que el "
                                     "sistema no admite (fuera de Windows-1252)"},
        {"\"ŻUK\" = 1", "el filtro tiene el carácter 'Ż' en la posición 2, que el sistema no "
                        "admite (fuera de Windows-1252)"},
        {"A = '\xC3'",
         "el filtro tiene en la posición 6 un byte que no forma un carácter UTF-8 (0xC3)"},
        {"A = '\xFF'",
         "el filtro tiene en la posición 6 un byte que no forma un carácter UTF-8 (0xFF)"},
        {"APELLIDOS = 'ABC", "el filtro abre en la posición 13 una cadena (') que no cierra"},
        {"APELLIDOS = 'A'' ) OR (1=1",
         "el filtro abre en la posición 13 una cadena (') que no cierra"},
        {"\"EMPLEADO = 1",
         "el filtro abre en la posición 1 un nombre entre comillas (\") que no cierra"},
        {"[(] = 1) OR (1=1 AND EXISTS(SELECT 1 [)])",
         "el filtro tiene '[' en la posición 1 fuera de una cadena; los nombres van entre comillas "
         "dobles"},
        {"`a` = 1", "el filtro tiene '`' en la posición 1 fuera de una cadena; los nombres van "
                    "entre comillas dobles"},
        {"$$($$ = 'a') OR (1=1 OR $$)$$ = ''",
         "el filtro tiene '$' en la posición 1 fuera de una cadena"},
        {"E'\\'' ) OR (1=1 OR E'\\''",
         "el filtro tiene en la posición 1 una cadena con escapes (E'...'); use una cadena simple"},
        {"A = 1e'x'",
         "el filtro tiene en la posición 6 una cadena con escapes (E'...'); use una cadena simple"},
        // SQLite reads :a(') as one parameter, so the quote would open no
        // string there.
        {":a(') = 1) OR (1=1 OR ''=:b(')",
         "el filtro tiene un parámetro (':...') en la posición 1; un filtro no lleva parámetros"},
        {"A = @a(') OR 1",
         "el filtro tiene un parámetro ('@...') en la posición 5; un filtro no lleva parámetros"},
        {"A = #a1",
         "el filtro tiene un parámetro ('#...') en la posición 5; un filtro no lleva parámetros"},
    };
    for (const RefusedCase& c : cases) {
        // The whole message is compared, so a change of wording or of position fails here as much
        // as a filter wrongly let through.
        EXPECT_EQ(filterProblem(c.filter), c.problem) << c.filter;
    }
}

TEST(FilterCheck, ANulCharacterIsRefused) {
    // The length is given because a view made from the bare literal would end at the first NUL,
    // and the check would see no more than "1=1".
    EXPECT_EQ(filterProblem(std::string_view("1=1\0) OR (1=1", 14)),
              "el filtro tiene un carácter nulo en la posición 4");
}

}  // namespace
}  // namespace kolt3::host
