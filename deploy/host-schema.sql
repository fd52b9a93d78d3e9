-- Tables of the host accounting product that KORVEN reads and writes, for SQL Server.
-- Run with sqlcmd, naming the master database and one company database
-- ("QAVRO_" + company code + "_" + period):
--   sqlcmd -S .\QAVRO -i host-schema.sql -v MASTER="QAVRO_MASTERV8" COMPANYDB="QAVRO_001_2023"
-- Missing databases and tables are created; existing ones are left as they are.
-- KORVEN creates its own index table VEXU_ENFDEGER in the master database at the first login.
SET NOCOUNT ON;
GO

IF DB_ID(N'$(MASTER)') IS NULL
    CREATE DATABASE [$(MASTER)] COLLATE Turkish_CI_AS;
GO
USE [$(MASTER)];
GO

IF OBJECT_ID(N'dbo.SIRKET', N'U') IS NULL
CREATE TABLE [dbo].[SIRKET] (
    [SIRKOD] varchar(40) NOT NULL,
    [SIRDONEM] int NOT NULL,
    [SIRKISAADI] varchar(40) NULL,
    [SIRUZUNADI1] varchar(80) NULL,
    [SIRUZUNADI2] varchar(80) NULL,
    [SIRYASALADI] varchar(80) NULL,
    [SIRACIKLAMA1] varchar(80) NULL,
    [SIRACIKLAMA2] varchar(80) NULL,
    [SIRACIKLAMA3] varchar(80) NULL,
    [SIROZELKOD1] varchar(10) NULL,
    [SIROZELKOD2] varchar(10) NULL,
    [SIROZELKOD3] varchar(10) NULL,
    [SIRPATH] varchar(80) NULL,
    [SIRDBSERVER] varchar(80) NULL,
    [SIRDBNAME] varchar(80) NULL,
    [SIRDBALIAS] varchar(80) NULL,
    [SIRABAGFIRKOD] varchar(40) NULL,
    [SIRDONBASTAR] datetime NULL,
    [SIRDONSONTAR] datetime NULL,
    CONSTRAINT [PK_SIRKET] PRIMARY KEY ([SIRKOD], [SIRDONEM])
);
GO

IF DB_ID(N'$(COMPANYDB)') IS NULL
    CREATE DATABASE [$(COMPANYDB)] COLLATE Turkish_CI_AS;
GO
USE [$(COMPANYDB)];
GO

IF OBJECT_ID(N'dbo.MUHHESAP', N'U') IS NULL
CREATE TABLE [dbo].[MUHHESAP] (
    [MUHKOD] varchar(40) NOT NULL,
    [MUHADI1] varchar(80) NULL,
    [MUHADI2] varchar(80) NULL,
    [MUHADI3] varchar(80) NULL,
    [MUHMASMER] varchar(40) NULL,
    [MUHOZKOD1] varchar(40) NULL,
    [MUHOZKOD2] varchar(40) NULL,
    [MUHOZKOD3] varchar(40) NULL,
    [MUHOZKOD4] varchar(40) NULL,
    [MUHOZKOD5] varchar(40) NULL,
    [MUHDOVKOD1] varchar(40) NULL,
    [MUHDOVTUR1] varchar(40) NULL,
    [MUHDOVKOD2] varchar(40) NULL,
    [MUHDOVTUR2] varchar(40) NULL,
    [MUHDOVKOD3] varchar(40) NULL,
    [MUHDOVTUR3] varchar(40) NULL,
    [MUHDOVKOD4] varchar(40) NULL,
    [MUHDOVTUR4] varchar(40) NULL,
    [MUHDOVKOD5] varchar(40) NULL,
    [MUHDOVTUR5] varchar(40) NULL,
    [MUHMIKKOD] varchar(40) NULL,
    [MUHACIK1] varchar(80) NULL,
    [MUHACIK2] varchar(80) NULL,
    [MUHACIK3] varchar(80) NULL,
    [MUHACIK4] varchar(80) NULL,
    [MUHACIK5] varchar(80) NULL,
    [MUHHESTIP] int NULL,
    [MUHKASFLAG] int NULL,
    [MUHGIDFLAG] int NULL,
    [MUHGELFLAG] int NULL,
    [MUHOZLFLAG] int NULL,
    [MUHCALFLAG] int NULL,
    [MUHKAYPROG] int NULL,
    [MUHKAYKOD] varchar(40) NULL,
    [MUHSEVNO] int NULL,
    [MUHKDVKOD] varchar(40) NULL,
    [MUHKDVORAN] decimal(28,9) NULL,
    [MUHKDVDAHIL] int NULL,
    [MUHKDVACIKLAMA] varchar(80) NULL,
    [MUHKDVACKKOPYA] int NULL,
    [MUHKDVDOVKOPYA] int NULL,
    [MUHKDVDIGKOPYA] int NULL,
    [MUHKAPKOD] varchar(40) NULL,
    [MUHKAPACIKLAMA] varchar(80) NULL,
    [MUHKAPACKKOPYA] int NULL,
    [MUHKAPDOVKOPYA] int NULL,
    [MUHKAPDIGKOPYA] int NULL,
    [MUHONCKOD] varchar(40) NULL,
    [MUHUNVANI] varchar(80) NULL,
    [MUHTCKIMLIKNO] varchar(20) NULL,
    [MUHVERGIDAIRE] varchar(40) NULL,
    [MUHVERGIKIMLIKNO] varchar(20) NULL,
    [MUHULKEKODU] varchar(10) NULL,
    [MUHADRES1] varchar(80) NULL,
    [MUHADRES2] varchar(80) NULL,
    [MUHTELEFON] varchar(40) NULL,
    [MUHEPOSTA] varchar(80) NULL,
    [MUHBRCBELTUR] varchar(40) NULL,
    [MUHALCBELTUR] varchar(40) NULL,
    [MUHEKCHAR1] varchar(80) NULL,
    [MUHEKCHAR2] varchar(80) NULL,
    [MUHEKINT1] int NULL,
    [MUHEKINT2] int NULL,
    [MUHEKTUT1] decimal(28,9) NULL,
    [MUHEKTUT2] decimal(28,9) NULL,
    [MUHEKORAN1] decimal(28,9) NULL,
    [MUHEKORAN2] decimal(28,9) NULL,
    [MUHTEVKOD] varchar(10) NULL,
    CONSTRAINT [PK_MUHHESAP] PRIMARY KEY ([MUHKOD])
);
GO

IF OBJECT_ID(N'dbo.MUHFIS', N'U') IS NULL
CREATE TABLE [dbo].[MUHFIS] (
    [MUHFISTAR] datetime NULL,
    [MUHFISNO] varchar(40) NULL,
    [MUHFISCINSI] int NULL,
    [MUHFISYEVNO] int NULL,
    [MUHFISREFNO] int NULL,
    [MUHFISKAYITONC] int NULL,
    [MUHFISBORCTOP] decimal(28,9) NULL,
    [MUHFISALACAKTOP] decimal(28,9) NULL,
    [MUHFISDOVBORCTOP] decimal(28,9) NULL,
    [MUHFISDOVALACAKTOP] decimal(28,9) NULL,
    [MUHFISMASMER] varchar(40) NULL,
    [MUHFISOZELKOD1] varchar(40) NULL,
    [MUHFISOZELKOD2] varchar(40) NULL,
    [MUHFISOZELKOD3] varchar(40) NULL,
    [MUHFISOZELFLAG] int NULL,
    [MUHFISKAYNAK] int NULL,
    [MUHFISBASFLAG] int NULL,
    [MUHFISMATATEFLAG] int NULL,
    [MUHFISHAZKOD] varchar(40) NULL,
    [MUHFISHAZTAR] datetime NULL,
    [MUHFISHAZNOT] varchar(80) NULL,
    [MUHFISKONTKOD] varchar(40) NULL,
    [MUHFISKONTTAR] datetime NULL,
    [MUHFISKONTNOT] varchar(80) NULL,
    [MUHFISONAYKOD] varchar(40) NULL,
    [MUHFISONAYTAR] datetime NULL,
    [MUHFISONAYNOT] varchar(80) NULL,
    [MUHFISSEVNO] int NULL,
    [MUHFISISYKOD] varchar(40) NULL,
    [MUHFISDOVTAR] datetime NULL,
    [MUHFISDOVKOD] varchar(40) NULL,
    [MUHFISDOVTUR] varchar(40) NULL,
    [MUHFISDOVKUR] decimal(28,9) NULL,
    [MUHFISKASDOVTOP] decimal(28,9) NULL,
    [MUHFISTRNTAR] datetime NULL,
    [MUHFISTRNREFNO] int NULL,
    [MUHFISTRNTIPI] int NULL,
    [MUHFISTFRSFLAG] int NULL,
    [MUHFISBELTUR] varchar(40) NULL,
    [MUHFISEKCHAR1] varchar(80) NULL,
    [MUHFISEKCHAR2] varchar(80) NULL,
    [MUHFISEKINT1] int NULL,
    [MUHFISEKINT2] int NULL,
    [MUHFISEKTUT1] decimal(28,9) NULL,
    [MUHFISEKTUT2] decimal(28,9) NULL,
    [MUHFISEDURUM] int NULL,
    [MUHFISSAAT] varchar(40) NULL,
    [MUHFISEKCHAR3] varchar(80) NULL,
    [MUHFISEKCHAR4] varchar(80) NULL,
    [MUHFISEKCHAR5] varchar(80) NULL,
    CONSTRAINT [UQ_MUHFIS] UNIQUE ([MUHFISREFNO])
);
GO

IF OBJECT_ID(N'dbo.MUHHAR', N'U') IS NULL
CREATE TABLE [dbo].[MUHHAR] (
    [MUHHARTAR] datetime NULL,
    [MUHHARREFNO] int NULL,
    [MUHHARSIRANO] int NULL,
    [MUHHARMUHKOD] varchar(40) NULL,
    [MUHHARACIKLAMA] varchar(80) NULL,
    [MUHHARBATIPI] int NULL,
    [MUHHARTUTAR] decimal(28,9) NULL,
    [MUHHARDOVKOD] varchar(40) NULL,
    [MUHHARDOVTUR] varchar(40) NULL,
    [MUHHARDOVTUTAR] decimal(28,9) NULL,
    [MUHHARMASMER] varchar(40) NULL,
    [MUHHAREVRAKNO] varchar(40) NULL,
    [MUHHAROZELKOD] varchar(40) NULL,
    [MUHHARACIKLAMA1] varchar(80) NULL,
    [MUHHARACIKLAMA2] varchar(80) NULL,
    [MUHHARACIKLAMA3] varchar(80) NULL,
    [MUHHARMIKTUT] decimal(28,9) NULL,
    [MUHHARNO] varchar(40) NULL,
    [MUHHARCINSI] int NULL,
    [MUHHARYEVNO] int NULL,
    [MUHHARKAYITONC] int NULL,
    [MUHHAROZELFLAG] int NULL,
    [MUHHARKAYNAK] int NULL,
    [MUHHARMATATEFLAG] int NULL,
    [MUHHAREKCHAR1] varchar(80) NULL,
    [MUHHAREKCHAR2] varchar(80) NULL,
    [MUHHAREKINT1] int NULL,
    [MUHHAREKINT2] int NULL,
    [MUHHAREKDATE1] datetime NULL,
    [MUHHAREKDATE2] datetime NULL,
    [MUHHAREKTUT1] decimal(28,9) NULL,
    [MUHHAREKTUT2] decimal(28,9) NULL,
    [MUHHAREKMIK1] decimal(28,9) NULL,
    [MUHHAREKMIK2] decimal(28,9) NULL,
    [MUHHAREKDOVTUT1] decimal(28,9) NULL,
    [MUHHAREKDOVTUT2] decimal(28,9) NULL,
    [MUHHAREKORAN1] decimal(28,9) NULL,
    [MUHHAREKORAN2] decimal(28,9) NULL,
    [MUHHARDOVKUR] decimal(28,9) NULL,
    [MUHHAREVRAKTAR] datetime NULL,
    [MUHHARTFRSFLAG] int NULL,
    [MUHHARVADESİ] datetime NULL,
    [MUHHARVADEORAN] decimal(10,2) NULL,
    [MUHHARVADETUTAR] decimal(28,9) NULL,
    [MUHHARBELTUR] varchar(40) NULL,
    [MUHHARVKNTCKNO] varchar(20) NULL,
    [MUHHARTEVKOD] varchar(10) NULL,
    [MUHHARTEVORAN] decimal(28,9) NULL,
    [MUHHARISTISNAKOD] varchar(10) NULL,
    [MUHHARSTKKOD] varchar(40) NULL,
    [MUHHARSTKCINSI] varchar(40) NULL,
    [MUHHARSTKBIRIM] varchar(10) NULL,
    [MUHHARSTKFIYAT] decimal(28,9) NULL,
    [MUHHARSTKINDTUT] decimal(28,9) NULL,
    CONSTRAINT [UQ_MUHHAR] UNIQUE ([MUHHARREFNO], [MUHHARSIRANO])
);
GO

IF OBJECT_ID(N'dbo.MUHMIZDEGER', N'U') IS NULL
CREATE TABLE [dbo].[MUHMIZDEGER] (
    [MUHKOD] varchar(40) NULL,
    [MUHYIL] int NULL,
    [MUHAY] int NULL,
    [MUHRAKTIP] int NULL,
    [MUHBORC] decimal(28,9) NULL,
    [MUHALACAK] decimal(28,9) NULL,
    CONSTRAINT [UQ_MUHMIZDEGER] UNIQUE ([MUHKOD], [MUHYIL], [MUHAY], [MUHRAKTIP])
);
GO

IF OBJECT_ID(N'dbo.HARREFNO', N'U') IS NULL
CREATE TABLE [dbo].[HARREFNO] (
    [HARREFMODUL] varchar(10) NOT NULL,
    [HARREFDEGER] int NULL,
    CONSTRAINT [PK_HARREFNO] PRIMARY KEY ([HARREFMODUL])
);
GO

IF OBJECT_ID(N'dbo.EVRAKNO', N'U') IS NULL
CREATE TABLE [dbo].[EVRAKNO] (
    [EVRNOMODUL] int NOT NULL,
    [EVRSIRANO] int NOT NULL,
    [EVRONTAKI] varchar(40) NULL,
    [EVRHANEBOY] int NULL,
    [EVRNO] int NULL,
    CONSTRAINT [PK_EVRAKNO] PRIMARY KEY ([EVRNOMODUL], [EVRSIRANO])
);
GO

IF OBJECT_ID(N'dbo.MUHBILTAN', N'U') IS NULL
CREATE TABLE [dbo].[MUHBILTAN] (
    [MUHBILTANKOD] varchar(20) NOT NULL,
    [MUHBILTANSIRANO] int NOT NULL,
    [MUHBILTANBOLUM] varchar(10) NULL,
    [MUHBILTANHESAP] varchar(20) NULL,
    [MUHBILTANBASLIK] varchar(100) NULL,
    [MUHBILTANSATIR] varchar(2) NULL,
    CONSTRAINT [PK_MUHBILTAN] PRIMARY KEY ([MUHBILTANKOD], [MUHBILTANSIRANO])
);
GO

