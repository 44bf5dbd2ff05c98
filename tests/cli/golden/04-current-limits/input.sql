-- The fourth run: the same company and period under the limits of the
-- 2022 tax reform (Ley 2277 de 2022), on the database the third run left
-- (RetSemDenS 6, tracing off). The exempt cap becomes 790 UVT a year, one
-- twelfth a month (65.83 UVT; RetTopeExn 0 so that the cap in UVT applies),
-- and the exempt income and deductions together may not exceed 40 % of the
-- net income nor 1,340 UVT a year (111.67 a month). The pension grouping
-- counts inside the limit; the other income stays outside. One UVT = 30000.
UPDATE CPT_PARAM SET VALOR = '0' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetTopeExn';
UPDATE CPT_PARAM SET VALOR = '65.83' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetTopeExnUVT';
UPDATE CPT_PARAM SET VALOR = '40' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetLimGlbPor';
UPDATE CPT_PARAM SET VALOR = '111.67' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetLimGlbUVT';
UPDATE CPT_PARAM SET VALOR = 'S' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetLimGlbObl';
